/*
 * Opens a path for reading with the openat2 system call. The kernel refuses any resolution that
 * leaves the start folder or goes through a magic link.
 */
#include "os/open_beneath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zel::os {

int open_beneath(const std::filesystem::path& root, std::string_view relative) {
  // The path is passed on as a C string, where an embedded NUL would silently cut it short.
  if (relative.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return -1;
  }
  const int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  const int fd = open_beneath(folder, relative);
  // errno is saved around close, so the caller sees the error of the open itself.
  const int error = errno;
  ::close(folder);
  errno = error;
  return fd;
}

int open_beneath(int folder, std::string_view relative) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string path(relative);
  return static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
}

}  // namespace zel::os
