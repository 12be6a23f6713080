/*
 * Checks ArchiveOperations' unzip and download against a temporary data folder. Archives are built
 * with libarchive, and results are compared as snapshots of whole trees. Each refusal is checked
 * for its exact message and for leaving the disk unchanged. Unzip must replace its target whole
 * with private files and folders. It must refuse link, escaping or absolute entries and contents
 * over the size limit, and must never touch the data folder itself or paths outside it. Download
 * accepts only http and https URLs into the data folder and leaves an existing file unchanged when
 * it fails.
 */
#include "bridge/archive_operations.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace zel::bridge {
namespace {

namespace fs = std::filesystem;
using zel::testing::read_file;
using zel::testing::write_file;

enum class Kind { file, folder, symlink };

struct Entry {
  std::string name;
  std::string contents;
  Kind kind = Kind::file;
};

void write_zip(const fs::path& path, const std::vector<Entry>& entries) {
  // Writes entries in order. An ASSERT failure returns only from this helper, so the caller goes
  // on with whatever was written.
  archive* writer = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(writer), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
  for (const auto& [name, contents, kind] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    // Kind picks a regular file, folder or link. Files get 0644 and the rest 0755, so the private
    // modes checked later cannot come from the archive.
    archive_entry_set_filetype(entry, kind == Kind::file ? AE_IFREG : kind == Kind::folder ? AE_IFDIR : AE_IFLNK);
    archive_entry_set_perm(entry, kind == Kind::file ? 0644 : 0755);
    if (kind == Kind::symlink) archive_entry_set_symlink(entry, contents.c_str());
    // The size goes into the header before the data, since libarchive accepts only that many bytes
    // for the entry afterwards.
    if (kind == Kind::file) archive_entry_set_size(entry, static_cast<la_int64_t>(contents.size()));
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << name;
    if (kind == Kind::file) {
      EXPECT_EQ(archive_write_data(writer, contents.data(), contents.size()), static_cast<la_ssize_t>(contents.size()));
    }
    archive_entry_free(entry);
  }
  EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK);
  archive_write_free(writer);
}

// Every file, folder and link below `folder`, with file contents and link targets.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // Keys are paths relative to folder. Links are read, not followed, and shown as -> target;
  // folders are shown as (folder).
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      found[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else {
      found[name] = entry.is_directory() ? "(folder)" : read_file(entry.path());
    }
  }
  return found;
}

// symlink_status reads a link's own mode instead of its target's, and the mask keeps only the
// permission bits.
fs::perms permissions(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

constexpr fs::perms private_file = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms private_folder = fs::perms::owner_all;

class ArchiveOperationsTest : public ::testing::Test {
 protected:
  // Only root_ exists at first; each test makes its own archive and target.
  ArchiveOperationsTest() { fs::create_directory(root_); }

  OperationResult unzip(const fs::path& path, const fs::path& target) const {
    // run takes the operation name and a JSON object of arguments. It gives null on success or the
    // error text.
    return archives_.run("unzip", {{"path", path.string()}, {"target", target.string()}});
  }

  // The app folder already installed, which a failed unpack must leave as it was.
  void install_old_app() const {
    fs::create_directory(root_ / "app");
    write_file(root_ / "app" / "old.html", "old version");
  }

  zel::testing::TempFolder temp_;
  fs::path root_ = temp_ / "data";
  fs::path zip_ = root_ / "app.zip";
  // A 100-byte limit on unpacked contents keeps the size tests small. Declared after root_, which
  // it scopes, so root_ is set first.
  ArchiveOperations archives_{files::PathScope(root_), ArchiveLimits{.unpacked_bytes = 100}};
};

TEST_F(ArchiveOperationsTest, UnpacksFilesAndFoldersAsPrivateOnes) {
  write_zip(zip_, {{"app/", "", Kind::folder},
                   {"app/index.html", "<h1>hello</h1>"},
                   {"app/js/main.js", "start();"},
                   {"empty/", "", Kind::folder},
                   {"readme.txt", ""}});
  ASSERT_EQ(unzip(zip_, root_ / "site"), json(nullptr));
  const std::map<std::string, std::string> expected{{"app", "(folder)"},
                                                    {"app/index.html", "<h1>hello</h1>"},
                                                    {"app/js", "(folder)"},
                                                    {"app/js/main.js", "start();"},
                                                    {"empty", "(folder)"},
                                                    {"readme.txt", ""}};
  EXPECT_EQ(snapshot(root_ / "site"), expected);
  EXPECT_EQ(permissions(root_ / "site"), private_folder);
  for (const auto& [name, contents] : expected) {
    EXPECT_EQ(permissions(root_ / "site" / name), contents == "(folder)" ? private_folder : private_file) << name;
  }
  // root_ holds app.zip, site and the six entries inside site, so +2 shows that no temporary
  // folder was left behind.
  EXPECT_EQ(snapshot(root_).size(), expected.size() + 2) << "only the archive and the target in the data folder";
}

TEST_F(ArchiveOperationsTest, ReplacesAnExistingTargetWhole) {
  install_old_app();
  write_zip(zip_, {{"new.html", "new version"}});
  // A trailing slash on the target is accepted. old.html must be gone, not merged with the new
  // contents.
  ASSERT_EQ(unzip(zip_, root_ / "app/"), json(nullptr));
  EXPECT_EQ(snapshot(root_ / "app"), (std::map<std::string, std::string>{{"new.html", "new version"}}));
  // Exactly app.zip, app and app/new.html.
  EXPECT_EQ(snapshot(root_).size(), 3u) << "no temporary folder is left beside the target";
}

struct RefusedArchive {
  const char* label;
  std::vector<Entry> entries;
  const char* reason;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const RefusedArchive& archive, std::ostream* out) { *out << archive.label; }

class RefusedArchiveTest : public ArchiveOperationsTest, public ::testing::WithParamInterface<RefusedArchive> {};

TEST_P(RefusedArchiveTest, FailsWholeAndWritesNothing) {
  install_old_app();
  write_zip(zip_, GetParam().entries);
  // Snapshots the whole temporary folder, so writes beside the data folder would show as well.
  const auto before = snapshot(temp_.path());
  const auto result = unzip(zip_, root_ / "app");
  ASSERT_FALSE(result.has_value());
  // The archive is named by its file name alone, ahead of the reason.
  EXPECT_EQ(result.error(), std::string("failed to unzip `app.zip`: ") + GetParam().reason);
  EXPECT_EQ(snapshot(temp_.path()), before);
}

// Each unsafe entry follows a good one, so a partial unpack would show.
INSTANTIATE_TEST_SUITE_P(
    UnsafeEntries, RefusedArchiveTest,
    ::testing::Values(
        RefusedArchive{"parent", {{"a.html", "a"}, {"../../x", "escaped"}}, "entry `../../x` leaves the target folder"},
        RefusedArchive{"inner_parent", {{"a.html", "a"}, {"js/../../x", "escaped"}},
                       "entry `js/../../x` leaves the target folder"},
        RefusedArchive{"absolute", {{"a.html", "a"}, {"/tmp/x", "escaped"}}, "entry `/tmp/x` is not a relative path"},
        RefusedArchive{"symlink", {{"a.html", "a"}, {"link", "/etc", Kind::symlink}}, "entry `link` is a link"},
        RefusedArchive{"file_then_folder", {{"a", "a"}, {"a/b", "b"}}, "Not a directory"},
        RefusedArchive{"over_the_size_limit", {{"a.html", std::string(50, 'a')}, {"b.html", std::string(51, 'b')}},
                       "unpacked contents are larger than the limit of 100 bytes"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveOperationsTest, UnpacksContentsUpToTheSizeLimit) {
  // 50 + 50 is exactly the 100-byte limit and is accepted, while 50 + 51 in the refused cases is
  // not, so the limit is inclusive.
  write_zip(zip_, {{"a.html", std::string(50, 'a')}, {"b.html", std::string(50, 'b')}});
  EXPECT_EQ(unzip(zip_, root_ / "app"), json(nullptr));
  EXPECT_EQ(read_file(root_ / "app" / "b.html"), std::string(50, 'b'));
}

TEST_F(ArchiveOperationsTest, LeavesTheTargetAsItWasWhenTheArchiveIsCutShort) {
  install_old_app();
  write_zip(zip_, {{"a.html", std::string(40, 'a')}, {"b.html", std::string(40, 'b')}});
  const std::string whole = read_file(zip_);
  // Cuts the archive after 10 bytes, at its half and 10 bytes before its end. Each cut must fail.
  for (const std::size_t kept : {std::size_t{10}, whole.size() / 2, whole.size() - 10}) {
    write_file(zip_, whole.substr(0, kept));
    // Taken after the cut archive is written, so only unzip's own effects are compared.
    const auto before = snapshot(temp_.path());
    EXPECT_FALSE(unzip(zip_, root_ / "app").has_value()) << kept << " of " << whole.size() << " bytes";
    EXPECT_EQ(snapshot(temp_.path()), before) << kept << " of " << whole.size() << " bytes";
  }
}

TEST_F(ArchiveOperationsTest, RefusesATargetThatIsAFile) {
  write_zip(zip_, {{"a.html", "a"}});
  write_file(root_ / "app", "a file");
  // The system's text for a file where a folder is needed. The file itself must stay as it was.
  EXPECT_EQ(unzip(zip_, root_ / "app"), std::unexpected(std::string("failed to unzip `app.zip`: Not a directory")));
  EXPECT_EQ(read_file(root_ / "app"), "a file");
}

TEST_F(ArchiveOperationsTest, RefusesPathsOutsideTheDataFolder) {
  write_zip(zip_, {{"a.html", "a"}});
  const std::string traversal = "cannot traverse directory, rewrite the path without the use of `../`";
  const std::string outside = "path not allowed on the configured scope: ";
  const std::string elsewhere = (temp_ / "elsewhere").string();
  const std::string zip = zip_.string();
  const std::string root = root_.string();
  const auto args = [](const std::string& path, const std::string& target) {
    return json{{"path", path}, {"target", target}};
  };
  // Only this refusal names the archive; the scope checks answer with their own text alone.
  const std::string data_folder_refusal = "failed to unzip `app.zip`: cannot replace the data folder";
  // A .. in either path is refused as traversal. An absolute path outside the scope is named in
  // its refusal. The data folder itself is refused as a target, with or without a trailing slash.
  const std::vector<std::pair<json, std::string>> cases{
      {args(zip, root + "/../elsewhere"), traversal},
      {args(root + "/../app.zip", root + "/app"), traversal},
      {args(zip, elsewhere), outside + elsewhere},
      {args("/etc/app.zip", root + "/app"), outside + "/etc/app.zip"},
      {args(zip, root), data_folder_refusal},
      {args(zip, root + "/"), data_folder_refusal},
  };
  for (const auto& [unzip_args, refusal] : cases) {
    EXPECT_EQ(archives_.run("unzip", unzip_args), std::unexpected(refusal)) << unzip_args.dump();
  }
  EXPECT_FALSE(fs::exists(temp_ / "elsewhere"));
  // Only app.zip remains, so no target was created anywhere.
  EXPECT_EQ(snapshot(root_).size(), 1u);
}

TEST_F(ArchiveOperationsTest, DownloadsOnlyHttpAndHttpsIntoTheDataFolder) {
  const std::string file = (root_ / "app.zip").string();
  const std::string scheme_refusal = "only http and https URLs can be downloaded";
  // The scheme check ignores case, as FILE shows, and text without a scheme is not a URL. Path
  // refusals match unzip's and carry no download prefix.
  const std::vector<std::pair<json, std::string>> cases{
      {{{"url", "file:///etc/passwd"}, {"path", file}}, "failed to download `file:///etc/passwd`: " + scheme_refusal},
      {{{"url", "FILE:///etc/passwd"}, {"path", file}}, "failed to download `FILE:///etc/passwd`: " + scheme_refusal},
      {{{"url", "ftp://localhost/app.zip"}, {"path", file}},
       "failed to download `ftp://localhost/app.zip`: " + scheme_refusal},
      {{{"url", "localhost/app.zip"}, {"path", file}}, "failed to download `localhost/app.zip`: not a URL"},
      {{{"url", "http://localhost/app.zip"}, {"path", "/etc/app.zip"}},
       "path not allowed on the configured scope: /etc/app.zip"},
      {{{"url", "http://localhost/app.zip"}, {"path", root_.string() + "/../app.zip"}},
       "cannot traverse directory, rewrite the path without the use of `../`"},
      // Nothing listens on port 1: these are refused before any transfer.
      {{{"url", "http://127.0.0.1:1/app.zip"}, {"path", root_.string()}},
       "failed to download `http://127.0.0.1:1/app.zip`: cannot replace the data folder"},
      {{{"url", "http://127.0.0.1:1/app.zip"}, {"path", root_.string() + "/"}},
       "failed to download `http://127.0.0.1:1/app.zip`: cannot replace the data folder"},
  };
  for (const auto& [args, refusal] : cases) {
    EXPECT_EQ(archives_.run("download", args), std::unexpected(refusal)) << args.dump();
  }
  // No case created anything in the data folder, not even a partial file.
  EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(ArchiveOperationsTest, LeavesTheFileAsItWasWhenADownloadFails) {
  write_file(zip_, "old archive");
  // Nothing listens on port 1, so the transfer fails at once.
  const auto result = archives_.run("download", {{"url", "http://127.0.0.1:1/app.zip"}, {"path", zip_.string()}});
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("failed to download `http://127.0.0.1:1/app.zip`: ")) << result.error();
  // The old archive keeps its contents, and no temporary file is left beside it.
  EXPECT_EQ(snapshot(root_), (std::map<std::string, std::string>{{"app.zip", "old archive"}}));
}

}  // namespace
}  // namespace zel::bridge
