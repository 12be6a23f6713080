// Walks arbitrary paths through a small data folder full of links that lead in, out, back and round
// in circles; whatever the walk answers must lie inside the folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/path_scope.hpp"

namespace fs = std::filesystem;

namespace {

// The fixture sits under a folder named after the process id: the data folder, a "data-evil"
// folder whose name shares the root's prefix, and an outside file. Links lead out (absolute and
// relative), back in, out and back, up a level, round in a loop, and through /proc/self/root.
struct Tree {
  fs::path top = fs::temp_directory_path() / ("zel-path-scope-fuzz-" + std::to_string(::getpid()));
  fs::path root = top / "data";

  Tree() {
    // Clears anything left by an earlier process with the same id.
    fs::remove_all(top);
    fs::create_directories(root / "config" / "apps" / "demo");
    fs::create_directories(top / "data-evil");
    fs::create_directories(top / "outside");
    for (const auto& file : {root / "config" / "options.json", top / "outside" / "secret.txt"}) {
      // Opening with O_CREAT leaves an empty file; a failure is ignored.
      const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    fs::create_symlink(top / "outside", root / "out");
    fs::create_symlink("../outside", root / "relative-out");
    fs::create_symlink(root / "config", root / "in");
    fs::create_symlink("../data/config", root / "config" / "out-and-back");
    fs::create_symlink("..", root / "config" / "apps" / "up");
    fs::create_symlink("loop", root / "loop");
    fs::create_symlink("/proc/self/root/etc", root / "magic");
  }
  ~Tree() { fs::remove_all(top); }
};

// Built once, before any input. The scope is declared after the tree, so the folders exist when it
// opens them.
const Tree tree;
const zel::files::PathScope scope(tree.root);

// Resolves the answered folder descriptor to its real path and requires it to lie under the
// canonical root. The trailing "/" keeps ".../data-evil" from passing as ".../data". The name must
// be a single component other than "..", and may be "." only for the root itself.
bool is_inside(const zel::files::Place& place) {
  std::error_code error;
  const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(place.folder.get()), error);
  const std::string inside = folder.string() + "/";
  const std::string root = fs::canonical(tree.root).string() + "/";
  return !error && inside.starts_with(root) && place.name.find('/') == std::string::npos &&
         (place.name != ".." && !(place.name == "." && inside != root));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Half of the inputs start at the folder, so the walk gets below it often.
  const std::string path = size > 0 && data[0] % 2 == 0 ? tree.root.string() + "/" + std::string(input.substr(1))
                                                        : std::string(input);
  // Both modes are tried; create may add folders to the real tree.
  for (const auto missing : {zel::files::MissingFolders::fail, zel::files::MissingFolders::create}) {
    const auto place = scope.locate(path, missing);
    if (place && !is_inside(*place)) std::abort();
  }
  (void)scope.shown(path);
  (void)scope.below_root(path);
  return 0;
}
