#include "bridge/file_operations.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace zel::bridge {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view traversal_refusal = "cannot traverse directory, rewrite the path without the use of `../`";

class FileOperationsTest : public ::testing::Test {
 protected:
  FileOperationsTest() { fs::create_directory(root_); }

  OperationResult run(std::string_view operation, json args) const { return files_.run(operation, args); }
  OperationResult run_on(std::string_view operation, const fs::path& path, json args = json::object()) const {
    args["path"] = path.string();
    return files_.run(operation, args);
  }

  zel::testing::TempFolder temp_;
  fs::path root_ = temp_ / "data";
  FileOperations files_{files::PathScope(root_)};
};

fs::perms permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

TEST_F(FileOperationsTest, NamesTheDataFolder) {
  EXPECT_EQ(run("data-folder-path", json::object()), root_.string());
}

TEST_F(FileOperationsTest, WritesAPrivateFileThatReadsBack) {
  const fs::path file = root_ / "settings.json";
  const std::string text = "{\"name\": \"K\xC3\xB6ln \xE4\xB8\xAD\"}\n";
  EXPECT_EQ(run_on("write-text-file", file, {{"contents", text}}), json(nullptr));
  EXPECT_EQ(run_on("read-text-file", file), text);
  EXPECT_EQ(permissions(file), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(names_in(root_), std::vector<std::string>{"settings.json"});
}

TEST_F(FileOperationsTest, ReplacesAFileWholeRatherThanRewritingItInPlace) {
  const fs::path file = root_ / "settings.json";
  zel::testing::write_file(file, "old contents that are longer");
  fs::create_hard_link(file, root_ / "earlier.json");

  EXPECT_EQ(run_on("write-text-file", file, {{"contents", "new"}}), json(nullptr));
  EXPECT_EQ(zel::testing::read_file(file), "new");
  EXPECT_EQ(zel::testing::read_file(root_ / "earlier.json"), "old contents that are longer");
  EXPECT_EQ(names_in(root_), (std::vector<std::string>{"earlier.json", "settings.json"}));
}

TEST_F(FileOperationsTest, DoesNotCreateMissingFoldersForAWrite) {
  const auto result = run_on("write-text-file", root_ / "new" / "settings.json", {{"contents", "x"}});
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(fs::exists(root_ / "new"));
  EXPECT_TRUE(names_in(root_).empty());
}

TEST_F(FileOperationsTest, RejectsReadsOfMissingOrNonTextFiles) {
  zel::testing::write_file(root_ / "image.bin", "\x89PNG\r\n\x1A\n\xFF\xFE");
  const auto binary = run_on("read-text-file", root_ / "image.bin");
  ASSERT_FALSE(binary.has_value());
  EXPECT_NE(binary.error().find("valid UTF-8"), std::string::npos) << binary.error();
  EXPECT_FALSE(run_on("read-text-file", root_ / "missing.txt").has_value());
  EXPECT_FALSE(run_on("read-text-file", root_).has_value());
}

TEST_F(FileOperationsTest, ReportsWhetherAPathExists) {
  zel::testing::write_file(root_ / "a.txt", "a");
  EXPECT_EQ(run_on("exists", root_ / "a.txt"), true);
  EXPECT_EQ(run_on("exists", root_), true);
  EXPECT_EQ(run_on("exists", root_ / "missing.txt"), false);
}

TEST_F(FileOperationsTest, ListsAFolderAsPathAndNameRecords) {
  zel::testing::write_file(root_ / "notes.txt", "n");
  fs::create_directory(root_ / "media");
  for (const std::string& shown : {root_.string(), root_.string() + "/"}) {
    SCOPED_TRACE(shown);
    const auto listing = run("read-folder", {{"path", shown}});
    ASSERT_TRUE(listing.has_value()) << listing.error();
    std::vector<json> entries(listing->begin(), listing->end());
    std::ranges::sort(entries, {}, [](const json& entry) { return entry["name"].get<std::string>(); });
    EXPECT_EQ(json(entries), json::parse(R"([{"path": ")" + root_.string() + R"(/media", "name": "media"},
                                        {"path": ")" + root_.string() + R"(/notes.txt", "name": "notes.txt"}])"));
  }
  EXPECT_FALSE(run_on("read-folder", root_ / "missing").has_value());
  EXPECT_FALSE(run_on("read-folder", root_ / "notes.txt").has_value());
}

TEST_F(FileOperationsTest, CreatesPrivateFolders) {
  EXPECT_EQ(run_on("create-folder", root_ / "a" / "b" / "c", {{"recursive", true}}), json(nullptr));
  for (const auto& folder : {root_ / "a", root_ / "a" / "b", root_ / "a" / "b" / "c"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(permissions(folder), fs::perms::owner_all);
  }
  EXPECT_EQ(run_on("create-folder", root_ / "single", {{"recursive", false}}), json(nullptr));
  EXPECT_EQ(permissions(root_ / "single"), fs::perms::owner_all);
}

TEST_F(FileOperationsTest, CreatingAnExistingFolderFailsUnlessRecursive) {
  fs::create_directory(root_ / "media");
  zel::testing::write_file(root_ / "file.txt", "f");
  EXPECT_EQ(run_on("create-folder", root_ / "media", {{"recursive", true}}), json(nullptr));
  EXPECT_FALSE(run_on("create-folder", root_ / "media", {{"recursive", false}}).has_value());
  EXPECT_FALSE(run_on("create-folder", root_ / "x" / "y", {{"recursive", false}}).has_value());
  EXPECT_FALSE(run_on("create-folder", root_ / "file.txt", {{"recursive", true}}).has_value());
  EXPECT_FALSE(run_on("create-folder", root_ / "file.txt" / "sub", {{"recursive", true}}).has_value());
  EXPECT_FALSE(run_on("create-folder", root_ / "other").has_value()) << "recursive is required";
  EXPECT_FALSE(fs::exists(root_ / "x"));
  EXPECT_FALSE(fs::exists(root_ / "other"));
}

TEST_F(FileOperationsTest, RemovesFilesOnly) {
  zel::testing::write_file(root_ / "old.txt", "o");
  fs::create_directory(root_ / "media");
  EXPECT_EQ(run_on("remove-file", root_ / "old.txt"), json(nullptr));
  EXPECT_FALSE(fs::exists(root_ / "old.txt"));
  EXPECT_FALSE(run_on("remove-file", root_ / "old.txt").has_value());
  EXPECT_FALSE(run_on("remove-file", root_ / "media").has_value());
  EXPECT_TRUE(fs::is_directory(root_ / "media"));
}

TEST_F(FileOperationsTest, RefusesPathsOutsideTheScopeForEveryOperation) {
  fs::create_directory(temp_ / "data-evil");
  zel::testing::write_file(temp_ / "data-evil" / "x.txt", "x");
  fs::create_symlink(temp_ / "data-evil", root_ / "link-out");
  const json extra = {{"contents", "x"}, {"recursive", true}};
  const std::pair<std::string, std::string> refusals[] = {
      {"/etc/passwd", "path not allowed on the configured scope: /etc/passwd"},
      {(temp_ / "data-evil" / "x.txt").string(),
       "path not allowed on the configured scope: " + (temp_ / "data-evil" / "x.txt").string()},
      {(root_ / "link-out" / "x.txt").string(), "path not allowed on the configured scope: link-out/x.txt"},
      {"relative.txt", "path not allowed on the configured scope: relative.txt"},
      {(root_ / "port").string() + std::string("\0.html", 6),
       "invalid path: a path holds no NUL byte and is shorter than 4096 bytes"},
      {root_.string() + "/../data-evil/x.txt", std::string(traversal_refusal)},
      {root_.string() + "\\..\\data-evil\\x.txt", std::string(traversal_refusal)},
  };
  for (const auto* operation :
       {"read-text-file", "write-text-file", "exists", "read-folder", "create-folder", "remove-file"}) {
    for (const auto& [path, refusal] : refusals) {
      SCOPED_TRACE(std::string(operation) + " " + path);
      json args = extra;
      args["path"] = path;
      EXPECT_EQ(run(operation, args), std::unexpected(refusal));
    }
  }
  EXPECT_EQ(zel::testing::read_file(temp_ / "data-evil" / "x.txt"), "x");
  EXPECT_EQ(names_in(root_), std::vector<std::string>{"link-out"});
}

TEST_F(FileOperationsTest, ReadsOnlyRegularFilesUpToTheLimit) {
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(root_ / "media");
  zel::testing::write_file(root_ / "media" / "huge.txt", "");
  fs::resize_file(root_ / "media" / "huge.txt", text_file_limit + 1);  // sparse: no disk space taken
  zel::testing::write_file(root_ / "media" / "small.txt", "small");
  const std::pair<fs::path, std::string> refusals[] = {
      {root_ / "pipe", "failed to read file `pipe`: not a regular file"},
      {root_ / "media", "failed to read file `media`: Is a directory"},
      {root_, "failed to read file `.`: Is a directory"},
      {root_ / "media" / "huge.txt", "failed to read file `media/huge.txt`: larger than the limit of 67108864 bytes"},
  };
  for (const auto& [path, refusal] : refusals) EXPECT_EQ(run_on("read-text-file", path), std::unexpected(refusal));
  EXPECT_EQ(run_on("read-text-file", root_ / "media" / "small.txt"), "small");
}

TEST_F(FileOperationsTest, RefusesToReplaceTheDataFolderOrAFolderBeforeWritingAnything) {
  fs::create_directory(root_ / "media");
  const std::pair<std::string, std::string> refusals[] = {
      {root_.string(), "failed to write file `.`: cannot replace the data folder"},
      {root_.string() + "/", "failed to write file `.`: cannot replace the data folder"},
      {(root_ / "media").string(), "failed to write file `media`: Is a directory"},
  };
  for (const auto& [path, refusal] : refusals) {
    EXPECT_EQ(run("write-text-file", {{"path", path}, {"contents", "x"}}), std::unexpected(refusal));
  }
  EXPECT_EQ(names_in(temp_.path()), std::vector<std::string>{"data"});
  EXPECT_EQ(names_in(root_), std::vector<std::string>{"media"});
  EXPECT_TRUE(fs::is_empty(root_ / "media"));
}

TEST_F(FileOperationsTest, FailuresNameThePathRelativeToTheDataFolder) {
  zel::testing::write_file(root_ / "file.txt", "f");
  const std::string root = root_.string();
  const std::tuple<std::string, json, std::string> cases[] = {
      {"read-text-file", {{"path", root + "/app.x/key"}}, "failed to read file `app.x/key`: No such file or directory"},
      {"write-text-file",
       {{"path", root + "/app.x/key"}, {"contents", "v"}},
       "failed to write file `app.x/key`: No such file or directory"},
      {"remove-file", {{"path", root + "/key"}}, "failed to remove file `key`: No such file or directory"},
      {"read-folder", {{"path", root + "/file.txt"}}, "failed to read folder `file.txt`: Not a directory"},
      {"create-folder",
       {{"path", root + "/file.txt"}, {"recursive", false}},
       "failed to create folder `file.txt`: File exists"},
  };
  for (const auto& [operation, args, error] : cases) {
    EXPECT_EQ(run(operation, args), std::unexpected(error)) << operation;
  }
}

TEST_F(FileOperationsTest, NamesAMissingPathArgument) {
  EXPECT_EQ(run("exists", json::object()), std::unexpected(std::string("argument `path` must be a string")));
  EXPECT_EQ(run("exists", {{"path", 3}}), std::unexpected(std::string("argument `path` must be a string")));
  EXPECT_EQ(run_on("write-text-file", root_ / "a.txt"),
            std::unexpected(std::string("argument `contents` must be a string")));
}

}  // namespace
}  // namespace zel::bridge
