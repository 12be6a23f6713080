#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.hpp"
#include "files/path_scope.hpp"

namespace zel::files {

/// @brief Opens the regular file at `place` for reading, without following a link and without waiting
/// on a FIFO or a device: anything but a regular file is refused, with the system's message or
/// "not a regular file".
[[nodiscard]] std::expected<Descriptor, std::string> open_regular_file(const Place& place);

enum class OpenError { refused, missing };

/// @brief A regular file inside a scope, open for reading; reads go straight into the returned bytes.
class ReadableFile {
 public:
  /// @brief Refused for a ".." component, a NUL byte or a place outside the scope (links followed, never
  /// by name after a check); missing when there is no regular file to read.
  [[nodiscard]] static std::expected<ReadableFile, OpenError> open(const PathScope& scope, std::string_view path);
  /// @brief Takes the descriptor (-1 included), closing it when it is not a regular file: missing then.
  [[nodiscard]] static std::expected<ReadableFile, OpenError> from_descriptor(int fd);

  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&&) = delete;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  [[nodiscard]] std::uint64_t size() const { return size_; }
  /// @brief Exactly `length` bytes from `start`, or nothing when they cannot be read.
  [[nodiscard]] std::optional<std::string> read(std::uint64_t start, std::uint64_t length) const;

 private:
  ReadableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_;
  std::uint64_t size_;
};

}  // namespace zel::files
