#include "files/file_writes.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <system_error>

namespace zel::files {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::unexpected<std::string> system_failure(int error_number) {
  return std::unexpected(std::error_code(error_number, std::generic_category()).message());
}

WriteStatus replace_file(const std::filesystem::path& path, const std::function<WriteStatus(int fd)>& fill) {
  std::string temporary = path.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return system_failure(errno);
  WriteStatus result = ::fchmod(fd, 0600) == 0 ? fill(fd) : system_failure(errno);
  if (result && ::fsync(fd) != 0) result = system_failure(errno);
  ::close(fd);
  if (result && ::rename(temporary.c_str(), path.c_str()) != 0) result = system_failure(errno);
  if (!result) ::unlink(temporary.c_str());
  return result;
}

WriteStatus make_private_folders(const std::filesystem::path& root, const std::filesystem::path& relative) {
  std::filesystem::path partial = root;
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return system_failure(errno);
  }
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(partial, error))) return system_failure(ENOTDIR);
  return {};
}

}  // namespace zel::files
