/*
 * Opens regular files inside a confined folder, reads their first bytes and hands their descriptor
 * on. open first tries the spelling below the root with a single open beneath it, then falls back
 * to the descriptor walk of PathScope::locate; both end in from_descriptor, which checks the file
 * type and records the size. A DataFile owns its descriptor until into_span moves it into a
 * FileSpan.
 */
#include "datafiles/data_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/readable_file.hpp"
#include "os/open_beneath.hpp"

namespace zel::datafiles {

std::expected<DataFile, OpenError> DataFile::open(const files::PathScope& scope, std::string_view requested) {
  const std::string path = files::with_forward_slashes(requested);
  // The usual request names a place below the folder as spelled: one call opens it and checks the walk.
  if (const auto relative = scope.below_root(path)) {
    const int fd = os::open_beneath(scope.root(), *relative);
    if (fd >= 0) return from_descriptor(fd);
    // Any other failure of the direct open is not final: the walk below decides.
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return std::unexpected(OpenError::missing);
  }
  // Other spellings of the folder, and links that leave it and come back into it.
  const auto place = scope.locate(path);
  if (!place) {
    // Only a system error met inside the root counts as missing; traversal, invalid and outside
    // all become refused.
    const bool unreachable = place.error().reason == files::ScopeError::unreachable;
    return std::unexpected(unreachable ? OpenError::missing : OpenError::refused);
  }
  auto fd = files::open_regular_file(*place);
  if (!fd) return std::unexpected(OpenError::missing);
  return from_descriptor(fd->release());
}

std::expected<DataFile, OpenError> DataFile::from_descriptor(int fd) {
  struct stat info {};
  // fd is tested first because a -1 from a failed open is accepted here; a failed stat or a file
  // that is not regular ends as missing.
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    return DataFile(fd, static_cast<std::uint64_t>(info.st_size));
  }
  if (fd >= 0) ::close(fd);
  return std::unexpected(OpenError::missing);
}

// The moved-from value keeps -1, so its destructor closes nothing; with move assignment deleted,
// only construction transfers the descriptor.
DataFile::DataFile(DataFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> DataFile::head(std::uint64_t length) const {
  // The buffer takes the smaller of the request and the size recorded at open, so asking past the
  // end reads only what was there.
  std::string bytes(static_cast<std::size_t>(std::min(length, size_)), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    // pread reads at an explicit offset, leaving any file position untouched; the loop goes on
    // after short reads.
    const ssize_t count = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    // A zero count before the buffer is full is end of file earlier than the recorded size; that
    // and any error give nothing.
    if (count <= 0) return std::nullopt;
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

platform::FileSpan DataFile::into_span(std::uint64_t start, std::uint64_t length) && {
  // Callable only on an rvalue; the DataFile is left with -1, so its destructor leaves the
  // descriptor to the span.
  return platform::FileSpan(std::exchange(fd_, -1), start, length);
}

}  // namespace zel::datafiles
