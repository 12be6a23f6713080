#include "bridge/file_operations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/utf8.hpp"
#include "files/file_writes.hpp"

namespace zel::bridge {
namespace fs = std::filesystem;
namespace {

constexpr mode_t private_folder = 0700;

std::unexpected<std::string> failure(std::string_view what, const std::string& path, const std::error_code& error) {
  return std::unexpected(std::string(what) + " `" + path + "`: " + error.message());
}

std::unexpected<std::string> failure(std::string_view what, const std::string& path, int error_number) {
  return failure(what, path, std::error_code(error_number, std::generic_category()));
}

OperationResult read_text_file(const fs::path& path, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure("failed to read file", shown, errno);
  std::string text;
  std::array<char, 65536> buffer;
  ssize_t count = 0;
  while ((count = ::read(fd, buffer.data(), buffer.size())) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      return failure("failed to read file", shown, error);
    }
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  if (!is_valid_utf8(text)) {
    return std::unexpected("failed to read file `" + shown + "`: stream did not contain valid UTF-8");
  }
  return text;
}

OperationResult write_text_file(const fs::path& path, const std::string& shown, const std::string& text) {
  const auto written = files::replace_file(path, [&](int fd) -> files::WriteStatus {
    if (!files::write_all(fd, text)) return files::system_failure(errno);
    return {};
  });
  if (!written) return std::unexpected("failed to write file `" + shown + "`: " + written.error());
  return nullptr;
}

OperationResult path_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

OperationResult read_folder(const fs::path& path, const std::string& shown) {
  std::error_code error;
  json entries = json::array();
  const std::string base = shown.ends_with('/') || shown.ends_with('\\') ? shown : shown + "/";
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    entries.push_back({{"path", base + name}, {"name", name}});
  }
  if (error) return failure("failed to read folder", shown, error);
  return entries;
}

OperationResult create_folder(const fs::path& path, const std::string& shown, bool recursive) {
  if (recursive) {
    const auto made = files::make_private_folders({}, path);
    if (!made) return std::unexpected("failed to create folder `" + shown + "`: " + made.error());
    return nullptr;
  }
  if (::mkdir(path.c_str(), private_folder) != 0) return failure("failed to create folder", shown, errno);
  return nullptr;
}

OperationResult remove_file(const fs::path& path, const std::string& shown) {
  if (fs::is_directory(path)) return failure("failed to remove file", shown, EISDIR);
  if (::unlink(path.c_str()) != 0) return failure("failed to remove file", shown, errno);
  return nullptr;
}

constexpr std::array operations{"data-folder-path", "read-text-file", "write-text-file", "exists",
                                "read-folder",      "create-folder",  "remove-file"};

}  // namespace

std::expected<fs::path, std::string> scoped_path(const files::PathScope& scope, const std::string& shown) {
  const auto path = scope.check(shown);
  if (path) return *path;
  if (path.error() == files::ScopeError::traversal) {
    return std::unexpected("cannot traverse directory, rewrite the path without the use of `../`");
  }
  return std::unexpected("path not allowed on the configured scope: " + shown);
}

bool FileOperations::handles(std::string_view operation) {
  return std::ranges::find(operations, operation) != operations.end();
}

OperationResult FileOperations::run(std::string_view operation, const json& args) const {
  if (operation == "data-folder-path") return scope_.root().string();
  const auto shown = string_argument(args, "path");
  if (!shown) return std::unexpected(shown.error());
  const auto path = scoped_path(scope_, *shown);
  if (!path) return std::unexpected(path.error());
  if (operation == "read-text-file") return read_text_file(*path, *shown);
  if (operation == "exists") return path_exists(*path);
  if (operation == "read-folder") return read_folder(*path, *shown);
  if (operation == "remove-file") return remove_file(*path, *shown);
  if (operation == "write-text-file") {
    const auto text = string_argument(args, "contents");
    if (!text) return std::unexpected(text.error());
    return write_text_file(*path, *shown, *text);
  }
  if (operation == "create-folder") {
    const auto recursive = bool_argument(args, "recursive");
    if (!recursive) return std::unexpected(recursive.error());
    return create_folder(*path, *shown, *recursive);
  }
  return std::unexpected("operation " + std::string(operation) + " not found");
}

}  // namespace zel::bridge
