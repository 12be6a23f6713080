// A folder inside the data folder keeps trading places with a link that leads out of it, as fast as
// the kernel allows, while requests name files below it: no request may ever reach the outside.
#include <fcntl.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "bridge/file_operations.hpp"
#include "datafiles/data_file.hpp"
#include "temp_folder.hpp"

namespace zel::bridge {
namespace {

namespace fs = std::filesystem;
using zel::testing::read_file;
using zel::testing::write_file;

constexpr int tries = 1500;

class LinkRaceTest : public ::testing::Test {
 protected:
  LinkRaceTest() {
    fs::create_directories(root_ / "swapped");
    fs::create_directory(outside_);
    write_file(root_ / "swapped" / "note.txt", "inside");
    write_file(outside_ / "note.txt", "secret");
    fs::create_symlink(outside_, root_ / "link");
  }

  // Runs `request` `tries` times while "swapped" and "link" trade places; counts the escapes it reports.
  int escapes_while_swapping(const std::function<bool()>& escaped) {
    std::atomic<bool> stop{false};
    std::jthread swapper([&] {
      const std::string a = (root_ / "swapped").string(), b = (root_ / "link").string();
      while (!stop) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    int escapes = 0;
    for (int i = 0; i < tries; ++i) escapes += escaped() ? 1 : 0;
    stop = true;
    return escapes;
  }

  zel::testing::TempFolder temp_;
  fs::path root_ = temp_ / "data";
  fs::path outside_ = temp_ / "outside";
  FileOperations files_{files::PathScope(root_)};
};

TEST_F(LinkRaceTest, ReadsNeverReachTheOutside) {
  const json args = {{"path", (root_ / "swapped" / "note.txt").string()}};
  EXPECT_EQ(escapes_while_swapping([&] { return files_.run("read-text-file", args) == json("secret"); }), 0);
}

TEST_F(LinkRaceTest, WritesNeverLandOutside) {
  const json args = {{"path", (root_ / "swapped" / "planted.txt").string()}, {"contents", "planted"}};
  EXPECT_EQ(escapes_while_swapping([&] {
              (void)files_.run("write-text-file", args);
              return fs::exists(outside_ / "planted.txt");
            }),
            0);
  EXPECT_EQ(read_file(outside_ / "note.txt"), "secret");
}

TEST_F(LinkRaceTest, DataFileReadsNeverReachTheOutsideWhateverTheSpelling) {
  for (const std::string prefix : {"", "/", "/."}) {
    SCOPED_TRACE(prefix);
    const std::string path = prefix + (root_ / "swapped" / "note.txt").string();
    EXPECT_EQ(escapes_while_swapping([&] {
                const auto file = datafiles::DataFile::open(files_.scope(), path);
                return file && file->head(file->size()) == "secret";
              }),
              0);
  }
}

}  // namespace
}  // namespace zel::bridge
