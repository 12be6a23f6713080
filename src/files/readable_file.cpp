#include "files/readable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_writes.hpp"
#include "os/open_beneath.hpp"

namespace zel::files {

std::expected<Descriptor, std::string> open_regular_file(const Place& place) {
  constexpr std::string_view not_regular = "not a regular file";
  const char* name = place.name.c_str();
  struct stat info {};
  if (::fstatat(place.folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return system_failure(errno);
  if (S_ISDIR(info.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string(not_regular));
  Descriptor fd(::openat(place.folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return system_failure(errno);
  // Checked again on the open file: the name may have changed hands since.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::unexpected(std::string(not_regular));
  return fd;
}

std::expected<ReadableFile, OpenError> ReadableFile::open(const PathScope& scope, std::string_view requested) {
  const std::string path = with_forward_slashes(requested);
  // The usual request names a place below the root as spelled: one call opens it and checks the walk.
  if (const auto relative = scope.below_root(path)) {
    const int fd = os::open_beneath(scope.root(), *relative);
    if (fd >= 0) return from_descriptor(fd);
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return std::unexpected(OpenError::missing);
  }
  // Other spellings of the root, and links that leave the root and come back into it.
  const auto place = scope.locate(requested);
  if (!place) {
    return std::unexpected(place.error().reason == ScopeError::unreachable ? OpenError::missing : OpenError::refused);
  }
  auto fd = open_regular_file(*place);
  if (!fd) return std::unexpected(OpenError::missing);
  return from_descriptor(fd->release());
}

std::expected<ReadableFile, OpenError> ReadableFile::from_descriptor(int fd) {
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    return ReadableFile(fd, static_cast<std::uint64_t>(info.st_size));
  }
  if (fd >= 0) ::close(fd);
  return std::unexpected(OpenError::missing);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> ReadableFile::read(std::uint64_t start, std::uint64_t length) const {
  std::string bytes;
  bool complete = false;
  bytes.resize_and_overwrite(length, [&](char* out, std::size_t) {
    std::size_t done = 0;
    while (done < length) {
      const ssize_t count = ::pread(fd_, out + done, length - done, static_cast<off_t>(start + done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    complete = done == length;
    return done;
  });
  if (!complete) return std::nullopt;
  return bytes;
}

}  // namespace zel::files
