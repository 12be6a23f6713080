/*
 * Writes files durably through descriptors: a loop that writes every byte, errno-to-message
 * conversion, folder sync, replacement through a temporary file and rename, and creation of a
 * chain of private folders. replace_file runs the caller's fill on a temporary descriptor, then
 * fsyncs it, renames it over the target and syncs the folder, in that order.
 */
#include "files/file_writes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "files/temporary_files.hpp"

namespace zel::files {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero bytes written from a non-empty buffer counts as failure, so the loop cannot spin.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::unexpected<std::string> system_failure(int error_number) {
  return std::unexpected(std::error_code(error_number, std::generic_category()).message());
}

WriteStatus sync_folder(int folder) {
  // A Place's folder is an O_PATH descriptor, which fsync cannot use, so a readable descriptor of
  // the same folder is opened through ".".
  const Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable || ::fsync(readable.get()) != 0) return system_failure(errno);
  return {};
}

WriteStatus replace_file(const Place& place, const std::function<WriteStatus(int fd)>& fill) {
  const int folder = place.folder.get();
  const char* name = place.name.c_str();
  struct stat info {};
  // The root or a folder at the name is refused with EISDIR before any temporary file exists; with
  // AT_SYMLINK_NOFOLLOW, a link to a folder passes, and the rename below replaces the link itself.
  if (place.is_root() || (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))) {
    return system_failure(EISDIR);
  }
  auto temporary = make_temporary_file(folder, place.name);
  if (!temporary) return system_failure(temporary.error());
  WriteStatus result = fill(temporary->fd.get());
  // The data is flushed before the rename, so the name never points at a file whose bytes are not
  // yet on disk.
  if (result && ::fsync(temporary->fd.get()) != 0) result = system_failure(errno);
  if (result && ::renameat(folder, temporary->name.c_str(), folder, name) != 0) result = system_failure(errno);
  // A failure from fill, fsync or rename removes the temporary file and returns that failure.
  if (!result) {
    ::unlinkat(folder, temporary->name.c_str(), 0);
    return result;
  }
  // The rename survives a crash only once the folder itself is synced.
  return sync_folder(folder);
}

std::expected<Descriptor, std::string> make_private_folders(int folder, const std::filesystem::path& relative) {
  // Opening "." gives a descriptor of its own that the loop can replace step by step, leaving the
  // caller's folder open.
  Descriptor current(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (const auto& part : relative) {
    // Stops at the first step that could not be opened; the failure is reported after the loop
    // from errno.
    if (!current) break;
    if (part.empty() || part == ".") continue;
    // An existing entry is accepted here; the open below checks that it is a folder.
    if (::mkdirat(current.get(), part.c_str(), 0700) != 0 && errno != EEXIST) return system_failure(errno);
    // A link or anything else that is not a folder makes this open fail; ELOOP from a link is
    // reported below as ENOTDIR.
    current.reset(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!current) return system_failure(errno == ELOOP ? ENOTDIR : errno);
  return current;
}

}  // namespace zel::files
