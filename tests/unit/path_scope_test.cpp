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

// The place as a path: its folder as the system names the descriptor, then its name.
std::expected<fs::path, PlaceError> where(const std::expected<Place, PlaceError>& place) {
  if (!place) return std::unexpected(place.error());
  const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(place->folder.get()));
  return place->is_root() ? folder : folder / place->name;
}

struct Case {
  std::string path;
  std::expected<fs::path, PlaceError> result;
};

TEST_F(PathScopeCheck, LocatesPathsUnderTheRootAndRefusesTheRest) {
  fs::create_symlink("../media/clip.mp4", root_ / "media" / "relative-link");
  fs::create_symlink("../../elsewhere", root_ / "media" / "climbing-link");
  fs::create_symlink("../app/media", root_ / "out-and-back");
  fs::create_symlink("loop-b", root_ / "loop-a");
  fs::create_symlink("loop-a", root_ / "loop-b");
  const auto outside = std::unexpected(PlaceError{ScopeError::outside});
  const auto traversal = std::unexpected(PlaceError{ScopeError::traversal});
  const auto invalid = std::unexpected(PlaceError{ScopeError::invalid});
  const auto unreachable = [](int error) { return std::unexpected(PlaceError{ScopeError::unreachable, error}); };
  const std::string root = root_.string();
  const Case cases[] = {
      {root, root_},
      {root + "/", root_},
      {root + "/.", root_},
      {root + "/media/clip.mp4", root_ / "media" / "clip.mp4"},
      {root + "/new.json", root_ / "new.json"},
      {root + "/./media//clip.mp4", root_ / "media" / "clip.mp4"},
      {"/" + root + "/media/clip.mp4", root_ / "media" / "clip.mp4"},
      {backslashed(root_ / "media" / "clip.mp4"), root_ / "media" / "clip.mp4"},
      {root + "/link-in/clip.mp4", root_ / "media" / "clip.mp4"},
      {root + "/link-in/later.mp4", root_ / "media" / "later.mp4"},
      {root + "/link-in", root_ / "media"},
      {root + "/media/relative-link", root_ / "media" / "clip.mp4"},
      {root + "/out-and-back/clip.mp4", root_ / "media" / "clip.mp4"},
      {root + "/not/yet/there.txt", unreachable(ENOENT)},
      {root + "/media/clip.mp4/inner", unreachable(ENOTDIR)},
      {root + "/loop-a", unreachable(ELOOP)},
      {root + "/media/../new.json", traversal},
      {root + "\\..\\app\\new.json", traversal},
      {root + "/..", traversal},
      {root + std::string("/clip.mp4\0.html", 15), invalid},
      {"/" + std::string(5000, 'a'), invalid},
      {"media/clip.mp4", outside},
      {"", outside},
      {"/", outside},
      {temp_.path().string(), outside},
      {(temp_ / "app-evil" / "x.txt").string(), outside},
      {(temp_ / "app-evil").string(), outside},
      {(temp_ / "missing" / "x.txt").string(), outside},
      {root + "/link-out", outside},
      {root + "/link-out/not-yet.txt", outside},
      {root + "/link-out/missing/x.txt", outside},
      {root + "/media/climbing-link/x.txt", outside},
      {"/etc/passwd", outside},
  };
  const PathScope scope(root_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(where(scope.locate(c.path)), c.result);
  }
}

TEST_F(PathScopeCheck, FollowsARootThatIsALink) {
  fs::create_symlink(root_, temp_ / "current");
  const PathScope scope(temp_ / "current");
  EXPECT_EQ(where(scope.locate((temp_ / "current" / "media" / "clip.mp4").string())), root_ / "media" / "clip.mp4");
  EXPECT_EQ(where(scope.locate((root_ / "media" / "clip.mp4").string())), root_ / "media" / "clip.mp4");
  EXPECT_EQ(where(scope.locate((temp_ / "app-evil").string())), std::unexpected(PlaceError{ScopeError::outside}));
}

TEST_F(PathScopeCheck, MakesMissingFoldersOnlyBelowTheRoot) {
  const PathScope scope(root_);
  EXPECT_EQ(where(scope.locate((root_ / "a" / "b" / "c.txt").string(), MissingFolders::create)),
            root_ / "a" / "b" / "c.txt");
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
  EXPECT_FALSE(fs::exists(root_ / "a" / "b" / "c.txt"));
  EXPECT_EQ(where(scope.locate((root_ / "link-out" / "d" / "e").string(), MissingFolders::create)),
            std::unexpected(PlaceError{ScopeError::outside}));
  EXPECT_EQ(where(scope.locate((temp_ / "app-evil" / "d" / "e").string(), MissingFolders::create)),
            std::unexpected(PlaceError{ScopeError::outside}));
  EXPECT_FALSE(fs::exists(temp_ / "elsewhere" / "d"));
  EXPECT_FALSE(fs::exists(temp_ / "app-evil" / "d"));
}

TEST_F(PathScopeCheck, ShowsPathsBelowTheRootRelativeToIt) {
  const PathScope scope(root_.string() + "/");
  const std::string root = root_.string();
  const std::pair<std::string, std::string> cases[] = {
      {root + "/data/app.x/key", "data/app.x/key"},
      {"/" + root + "/./data//key", "data/key"},
      {backslashed(root_ / "data" / "key"), "data/key"},
      {root, "."},
      {root + "/", "."},
      {root + "-sibling/key", root + "-sibling/key"},
      {"/etc/passwd", "/etc/passwd"},
      {"relative/key", "relative/key"},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(scope.shown(path), shown) << path;
}

}  // namespace
}  // namespace zel::files
