#include "datafiles/data_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include "os/open_beneath.hpp"

namespace zel::datafiles {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

// The components of an absolute path, "/" and "\" both separating; "." and empty ones dropped.
// Nothing for a relative path or one with a ".." component.
std::optional<Parts> absolute_parts(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  if (!text.starts_with('/')) return std::nullopt;
  Parts parts;
  for (const auto part : std::views::split(text, '/')) {
    const std::string_view name(part.begin(), part.end());
    if (name == "..") return std::nullopt;
    if (!name.empty() && name != ".") parts.emplace_back(name);
  }
  return parts;
}

// "a/b" for the parts of `path` after those of `root`; nothing when `path` is not below `root`.
std::optional<std::string> below(const Parts& path, const Parts& root) {
  if (path.size() <= root.size() || !std::ranges::equal(root, path | std::views::take(root.size()))) {
    return std::nullopt;
  }
  std::string relative;
  for (const auto& part : path | std::views::drop(root.size())) relative += (relative.empty() ? "" : "/") + part;
  return relative;
}

std::optional<fs::path> real_path(const fs::path& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), std::free);
  if (!real) return std::nullopt;
  return fs::path(real.get());
}

std::optional<Parts> real_parts(const fs::path& path) {
  const auto real = real_path(path);
  return real ? absolute_parts(real->native()) : std::nullopt;
}

}  // namespace

std::expected<DataFile, OpenError> DataFile::open(const fs::path& root, std::string_view path) {
  if (path.contains('\0')) return std::unexpected(OpenError::refused);
  const auto parts = absolute_parts(path);
  const auto root_parts = absolute_parts(root.native());
  if (!parts || !root_parts) return std::unexpected(OpenError::refused);

  int fd = -1;
  if (const auto relative = below(*parts, *root_parts)) {
    fd = os::open_beneath(root, *relative);
    if (fd < 0 && errno != EXDEV && errno != ELOOP) return std::unexpected(OpenError::missing);
  }
  if (fd < 0) {
    // Another spelling of the folder, or a link whose target is named from "/": take the canonical
    // place and open that beneath the folder too, so a link swapped in meanwhile cannot lead out.
    std::string joined;
    for (const auto& part : *parts) joined += "/" + part;
    const auto real_root = real_parts(root);
    const auto target = real_parts(joined);
    const auto relative = real_root && target ? below(*target, *real_root) : std::nullopt;
    if (!relative) return std::unexpected(OpenError::refused);
    fd = os::open_beneath(root, *relative);
    if (fd < 0) return std::unexpected(errno == EXDEV ? OpenError::refused : OpenError::missing);
  }
  return from_descriptor(fd);
}

std::expected<DataFile, OpenError> DataFile::from_descriptor(int fd) {
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    return DataFile(fd, static_cast<std::uint64_t>(info.st_size));
  }
  if (fd >= 0) ::close(fd);
  return std::unexpected(OpenError::missing);
}

DataFile::DataFile(DataFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> DataFile::head(std::uint64_t length) const {
  std::string bytes(static_cast<std::size_t>(std::min(length, size_)), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t count = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

platform::FileSpan DataFile::into_span(std::uint64_t start, std::uint64_t length) && {
  return platform::FileSpan(std::exchange(fd_, -1), start, length);
}

}  // namespace zel::datafiles
