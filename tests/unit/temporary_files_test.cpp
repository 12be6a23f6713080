/*
 * Tests the temporary-file helpers. is_temporary_name recognizes the dot-prefixed names that
 * make_temporary_file and make_temporary_folder produce. replace_file writes through such a
 * temporary in the target's folder and leaves only the target. remove_stale_temporaries deletes
 * leftover temporaries below a root but spares the ones still in use and everything else.
 */
#include "files/temporary_files.hpp"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_writes.hpp"
#include "temp_folder.hpp"

namespace zel::files {
namespace {

namespace fs = std::filesystem;

// Lists every entry below folder, relative to it and sorted, so comparisons do not depend on
// directory order; names starting with '.' sort before letters.
std::vector<std::string> names_below(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  std::ranges::sort(names);
  return names;
}

// O_PATH opens the folder only as a handle for the *at calls, without read access.
Descriptor open_folder(const fs::path& path) { return Descriptor(::open(path.c_str(), O_PATH | O_DIRECTORY)); }

TEST(TemporaryName, IsADotNameWithTheMarkerAndSixLettersOrDigits) {
  // A name must start with a dot, have a non-empty base before ".tmp-", and end in exactly six
  // letters or digits.
  const std::pair<const char*, bool> cases[] = {
      {".options.json.tmp-a1B2c3", true}, {".demo.tmp-XyZ789", true},   {"options.json.tmp-a1B2c3", false},
      {".tmp-a1B2c3", false},             {".x.tmp-a1B2c", false},      {".x.tmp-a1B2c34", false},
      {".x.tmp-a1B2c-", false},           {".hidden", false},           {"options.json", false},
  };
  for (const auto& [name, temporary] : cases) EXPECT_EQ(is_temporary_name(name), temporary) << name;
  const Descriptor folder = open_folder(fs::temp_directory_path());
  const auto made = make_temporary_file(folder.get(), "options.json");
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(made->name.starts_with(".options.json.tmp-")) << made->name;
  EXPECT_TRUE(is_temporary_name(made->name)) << made->name;
  ::unlinkat(folder.get(), made->name.c_str(), 0);
}

TEST(ReplaceFile, WritesThroughADotNamedTemporaryInTheTargetsFolder) {
  zel::testing::TempFolder temp;
  fs::create_directory(temp / "config");
  std::vector<std::string> seen_while_writing;
  const Place place{open_folder(temp / "config"), "options.json"};
  const auto written = replace_file(place, [&](int fd) -> WriteStatus {
    // Taken while the callback writes, this listing shows that the temporary already sits in the
    // target's folder and the target does not exist yet.
    seen_while_writing = names_below(temp.path());
    if (!write_all(fd, "{}")) return system_failure(errno);
    return {};
  });
  ASSERT_TRUE(written.has_value()) << written.error();
  ASSERT_EQ(seen_while_writing.size(), 2u);
  EXPECT_EQ(seen_while_writing[0], "config");
  EXPECT_TRUE(seen_while_writing[1].starts_with("config/.options.json.tmp-")) << seen_while_writing[1];
  // Afterwards no temporary is left and options.json exists.
  EXPECT_EQ(names_below(temp.path()), (std::vector<std::string>{"config", "config/options.json"}));
}

TEST(RemoveStaleTemporaries, RemovesWhatNoWriterHoldsAndNothingElse) {
  zel::testing::TempFolder temp;
  const fs::path root = temp / "data";
  fs::create_directories(root / "config" / "apps" / ".demo.tmp-AbC123" / "assets");
  zel::testing::write_file(root / "config" / "apps" / ".demo.tmp-AbC123" / "assets" / "a.txt", "half");
  zel::testing::write_file(root / "config" / ".options.json.tmp-q1W2e3", "half");
  zel::testing::write_file(root / "config" / "options.json", "{}");
  zel::testing::write_file(root / "notes.tmp-q1W2e3", "not ours: no dot");
  zel::testing::write_file(root / ".hidden", "not ours");
  fs::create_directory(temp / "outside");
  // A symlink named like a temporary must be neither removed nor followed; the folder it points to
  // must survive.
  fs::create_directory_symlink(temp / "outside", root / ".link.tmp-z9Y8x7");
  const Descriptor config = open_folder(root / "config");
  // This test still holds both of these temporaries during the cleanup, so they must survive it.
  const auto live_file = make_temporary_file(config.get(), "layouts.json");
  const auto live_folder = make_temporary_folder(config.get(), "apps");
  ASSERT_TRUE(live_file && live_folder);

  remove_stale_temporaries(root);

  // The stale temporary folder with its contents and the stale temporary file are gone; names
  // lacking the leading dot or the marker stay.
  EXPECT_EQ(names_below(root), (std::vector<std::string>{".hidden", ".link.tmp-z9Y8x7", "config",
                                                         "config/" + live_folder->name, "config/" + live_file->name,
                                                         "config/apps", "config/options.json", "notes.tmp-q1W2e3"}));
  EXPECT_TRUE(fs::is_directory(temp / "outside"));
}

}  // namespace
}  // namespace zel::files
