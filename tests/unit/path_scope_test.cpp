#include "files/path_scope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "temp_folder.hpp"

namespace zel::files {
namespace {

namespace fs = std::filesystem;

class PathScopeCheck : public ::testing::Test {
 protected:
  PathScopeCheck() {
    fs::create_directories(root_ / "media");
    fs::create_directories(temp_ / "app-evil");
    fs::create_directories(temp_ / "elsewhere");
    zel::testing::write_file(root_ / "media" / "clip.mp4", "clip");
    fs::create_symlink(temp_ / "elsewhere", root_ / "link-out");
    fs::create_symlink(root_ / "media", root_ / "link-in");
  }

  zel::testing::TempFolder temp_;
  fs::path root_ = temp_ / "app";
};

std::string backslashed(const fs::path& path) {
  std::string text = path.string();
  std::ranges::replace(text, '/', '\\');
  return text;
}

struct Case {
  std::string path;
  std::expected<fs::path, ScopeError> result;
};

TEST_F(PathScopeCheck, AcceptsPathsUnderTheRootAndRefusesTheRest) {
  const auto outside = std::unexpected(ScopeError::outside);
  const auto traversal = std::unexpected(ScopeError::traversal);
  const Case cases[] = {
      {root_.string(), root_},
      {(root_ / "media" / "clip.mp4").string(), root_ / "media" / "clip.mp4"},
      {(root_ / "new.json").string(), root_ / "new.json"},
      {(root_ / "not" / "yet" / "there.txt").string(), root_ / "not" / "yet" / "there.txt"},
      {(root_ / "." / "media" / "clip.mp4").string(), root_ / "media" / "clip.mp4"},
      {backslashed(root_ / "media" / "clip.mp4"), root_ / "media" / "clip.mp4"},
      {(root_ / "link-in" / "clip.mp4").string(), root_ / "media" / "clip.mp4"},
      {(root_ / "link-in" / "later.mp4").string(), root_ / "media" / "later.mp4"},
      {(root_ / "media" / ".." / "new.json").string(), traversal},
      {root_.string() + "\\..\\app\\new.json", traversal},
      {(root_ / "..").string(), traversal},
      {"media/clip.mp4", outside},
      {"", outside},
      {temp_.path().string(), outside},
      {(temp_ / "app-evil" / "x.txt").string(), outside},
      {(temp_ / "app-evil").string(), outside},
      {(root_ / "link-out").string(), outside},
      {(root_ / "link-out" / "not-yet.txt").string(), outside},
      {"/etc/passwd", outside},
  };
  const PathScope scope(root_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(scope.check(c.path), c.result);
  }
}

TEST_F(PathScopeCheck, ResolvesARootThatIsALink) {
  fs::create_symlink(root_, temp_ / "current");
  const PathScope scope(temp_ / "current");
  EXPECT_EQ(scope.check((temp_ / "current" / "media" / "clip.mp4").string()), root_ / "media" / "clip.mp4");
  EXPECT_EQ(scope.check((root_ / "media" / "clip.mp4").string()), root_ / "media" / "clip.mp4");
  EXPECT_EQ(scope.check((temp_ / "app-evil").string()), std::unexpected(ScopeError::outside));
}

}  // namespace
}  // namespace zel::files
