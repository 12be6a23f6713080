/*
 * Makes temporary files and folders with unique names beside a target and locks each with flock
 * for as long as its descriptor stays open. At start, it walks a folder tree and removes every
 * temporary whose lock it can take, since no live writer holds those. Names follow one fixed
 * pattern, and is_temporary_name checks for it, so the makers and the sweep agree. Removal and the
 * sweep both work through descriptors without following links, and both stop going deeper past a
 * fixed depth.
 */
#include "files/temporary_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>

namespace zel::files {
namespace {

constexpr std::string_view marker = ".tmp-";
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 6;
constexpr std::size_t kept_target_bytes = 200;  // the whole name stays within the system's 255 bytes
// With 62 letters and digits there are 62^6 suffixes, so 100 taken names in a row end the attempt
// with EEXIST.
constexpr int max_tries = 100;
// Caps the recursion of both sweep and remove_tree_at, so a very deep tree cannot exhaust the
// stack.
constexpr int max_depth = 64;

std::string temporary_name(std::string_view target) {
  // For example, target "data.json" gives ".data.json.tmp-" followed by six drawn characters; a
  // longer target keeps only its first 200 bytes.
  std::string name = "." + std::string(target.substr(0, kept_target_bytes)) + std::string(marker);
  for (std::size_t i = 0; i < random_letters; ++i) {
    name += alphabet[::arc4random_uniform(static_cast<std::uint32_t>(alphabet.size()))];
  }
  return name;
}

// A fresh temporary is locked at once; one that a starting sweep removed in between has no link left.
template <class Make, class Remove>
std::expected<Temporary, int> make_temporary(std::string_view target, Make make, Remove remove) {
  for (int i = 0; i < max_tries; ++i) {
    std::string name = temporary_name(target);
    Descriptor fd = make(name);
    // A taken name leads to a fresh draw; any other failure ends the attempt with its errno.
    if (!fd && errno == EEXIST) continue;
    if (!fd) return std::unexpected(errno);
    struct stat info {};
    // The lock must be held before returning, so that the sweep's non-blocking lock fails on it.
    // If locking or fstat fails, the new entry is removed so that no unlocked temporary is left
    // behind.
    if (::flock(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &info) != 0) {
      const int error = errno;
      remove(name);
      return std::unexpected(error);
    }
    // A link count of 0 means a sweep removed the name between its creation and the lock; that
    // descriptor is dropped and a new name is tried.
    if (info.st_nlink > 0) return Temporary{std::move(fd), std::move(name)};
  }
  return std::unexpected(EEXIST);
}

struct Entry {
  std::string name;
  unsigned char type;
};

// The folder's entries, read whole before any of them is removed.
std::vector<Entry> entries_of(int folder) {
  std::vector<Entry> entries;
  // A second descriptor on "." is handed to fdopendir, which owns it and closes it in closedir, so
  // the caller's descriptor stays open.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = own >= 0 ? ::fdopendir(own) : nullptr;
  // A folder that cannot be listed yields no entries, so callers simply do nothing there.
  if (!listing) {
    if (own >= 0) ::close(own);
    return entries;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(listing);
  return entries;
}

bool is_folder(int folder, const Entry& entry) {
  // When the filesystem reports DT_UNKNOWN, fstatat decides instead, without following a link.
  if (entry.type != DT_UNKNOWN) return entry.type == DT_DIR;
  struct stat info {};
  return ::fstatat(folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

int remove_tree_at(int folder, const std::string& name, int depth) {
  // Unlinking comes first, so a file or link goes at once. Only EISDIR means a folder whose
  // contents must go first, and past max_depth that EISDIR is returned as is.
  if (::unlinkat(folder, name.c_str(), 0) == 0) return 0;
  if (errno != EISDIR || depth > max_depth) return errno;
  const Descriptor inner(::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner) return errno;
  // Errors on inner entries are ignored here; if any entry remains, the final rmdir fails with
  // ENOTEMPTY.
  for (const auto& entry : entries_of(inner.get())) remove_tree_at(inner.get(), entry.name, depth + 1);
  return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

void remove_if_stale(int folder, const std::string& name) {
  // The open is non-blocking and does not follow links, so a FIFO or link with a temporary's name
  // cannot stall the sweep or send it elsewhere. Only regular files and folders go on.
  const Descriptor held(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!held || ::fstat(held.get(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return;
  // The lock is tried without waiting and succeeds only when no live writer holds it. The lock is
  // released when held closes, after the removal.
  if (::flock(held.get(), LOCK_EX | LOCK_NB) == 0) remove_tree(folder, name);
}

void sweep(int folder, int depth) {
  for (const auto& entry : entries_of(folder)) {
    if (is_temporary_name(entry.name)) {
      remove_if_stale(folder, entry.name);
    } else if (depth < max_depth && is_folder(folder, entry)) {
      const Descriptor inner(::openat(folder, entry.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (inner) sweep(inner.get(), depth + 1);
    }
  }
}

}  // namespace

bool is_temporary_name(std::string_view name) {
  const auto at = name.rfind(marker);
  // rfind takes the last marker, so a target that itself contains ".tmp-" still matches. at < 2
  // demands at least one target character: ".a.tmp-" has its marker at 2, while a name that starts
  // with ".tmp-" is refused.
  if (!name.starts_with('.') || at == std::string_view::npos || at < 2) return false;
  const std::string_view letters = name.substr(at + marker.size());
  return letters.size() == random_letters &&
         std::ranges::all_of(letters, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::expected<Temporary, int> make_temporary_file(int folder, std::string_view target) {
  return make_temporary(
      target,
      [&](const std::string& name) {
        // O_EXCL makes a taken name fail with EEXIST, which drives the retry in make_temporary.
        return Descriptor(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      },
      [&](const std::string& name) { ::unlinkat(folder, name.c_str(), 0); });
}

std::expected<Temporary, int> make_temporary_folder(int folder, std::string_view target) {
  return make_temporary(
      target,
      [&](const std::string& name) {
        // mkdirat reports a taken name as EEXIST. The folder is opened only afterwards, which is
        // why make_temporary checks the link count after locking.
        if (::mkdirat(folder, name.c_str(), 0700) != 0) return Descriptor();
        return Descriptor(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      },
      [&](const std::string& name) { ::unlinkat(folder, name.c_str(), AT_REMOVEDIR); });
}

int remove_tree(int folder, const std::string& name) { return remove_tree_at(folder, name, 0); }

void remove_stale_temporaries(const std::filesystem::path& root) {
  // An O_PATH descriptor is enough, because entries_of reopens "." for reading and everything else
  // uses the *at calls; a missing root means nothing is swept.
  const Descriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder) sweep(folder.get(), 0);
}

}  // namespace zel::files
