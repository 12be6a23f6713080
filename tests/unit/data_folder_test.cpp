/*
 * Checks make_private_folder, which creates a folder and any missing parents, or narrows an
 * existing one, so that only the owner can read, write or enter it. Failure is reported as a
 * message.
 */
#include "os/data_folder.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.hpp"

namespace zel::os {
namespace {

namespace fs = std::filesystem;

// Masking with perms::all keeps only the nine read, write and execute bits, so set-id and sticky
// bits do not affect the comparison.
fs::perms permissions(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(MakePrivateFolder, CreatesOrClosesTheFolderToOtherUsers) {
  zel::testing::TempFolder temp;
  fs::create_directory(temp / "open");
  // Starts from a folder that others can read and enter, holding a file, to show that the mode is
  // narrowed without clearing what is inside.
  fs::permissions(temp / "open", fs::perms(0755));
  zel::testing::write_file(temp / "open" / "kept.txt", "kept");
  for (const auto& folder : {temp / "open", temp / "share" / "dev.zel.container"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(make_private_folder(folder).has_value());
    EXPECT_EQ(permissions(folder), fs::perms::owner_all);
  }
  EXPECT_EQ(permissions(temp / "share"), fs::perms::owner_all);
  EXPECT_EQ(zel::testing::read_file(temp / "open" / "kept.txt"), "kept");
}

TEST(MakePrivateFolder, FailsWhenAFileIsInTheWay) {
  zel::testing::TempFolder temp;
  zel::testing::write_file(temp / "file", "f");
  const auto made = make_private_folder(temp / "file" / "data");
  ASSERT_FALSE(made.has_value());
  // The message names the full path and ends with the system's text for ENOTDIR.
  EXPECT_EQ(made.error(), "cannot make " + (temp / "file" / "data").string() + " private: Not a directory");
}

}  // namespace
}  // namespace zel::os
