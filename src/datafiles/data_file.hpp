#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "files/path_scope.hpp"
#include "platform/scheme.hpp"

namespace zel::datafiles {

enum class OpenError { refused, missing };

/// @brief A regular file of the data folder, open for reading. Whatever the path's spelling, the
/// file is reached beneath the folder, so no link swapped in on the way leads out.
class DataFile {
 public:
  /// @brief Refused for a NUL byte, a relative path, a ".." component or a place outside the scope
  /// (links followed); missing when there is no regular file there.
  [[nodiscard]] static std::expected<DataFile, OpenError> open(const files::PathScope& scope, std::string_view path);
  /// @brief Takes the descriptor (-1 included), closing it when it is not a regular file: missing then.
  [[nodiscard]] static std::expected<DataFile, OpenError> from_descriptor(int fd);

  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&&) = delete;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();

  [[nodiscard]] std::uint64_t size() const { return size_; }
  /// @brief The first `length` bytes (fewer when the file is shorter), or nothing when they cannot be read.
  [[nodiscard]] std::optional<std::string> head(std::uint64_t length) const;
  /// @brief Hands the file over as a body of `length` bytes from `start`.
  [[nodiscard]] platform::FileSpan into_span(std::uint64_t start, std::uint64_t length) &&;

 private:
  DataFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_;
  std::uint64_t size_;
};

}  // namespace zel::datafiles
