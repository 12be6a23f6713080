/*
 * Opens a file for reading only after checking, without following a link, that its name is a
 * regular file. It then checks the opened descriptor again, so anything swapped in between the two
 * steps is refused.
 */
#include "files/readable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_writes.hpp"

namespace zel::files {

std::expected<Descriptor, std::string> open_regular_file(const Place& place) {
  constexpr std::string_view not_regular = "not a regular file";
  const char* name = place.name.c_str();
  struct stat info {};
  if (::fstatat(place.folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return system_failure(errno);
  // A folder is reported with the system's EISDIR message, not with the plain "not a regular file"
  // text.
  if (S_ISDIR(info.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string(not_regular));
  Descriptor fd(::openat(place.folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return system_failure(errno);
  // Checked again on the open file: the name may have changed hands since.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::unexpected(std::string(not_regular));
  return fd;
}

}  // namespace zel::files
