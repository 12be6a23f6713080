#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zel::platform {

using Headers = std::vector<std::pair<std::string, std::string>>;

/// @brief A request to one of the shell's own origins, as the web view hands it over.
struct Request {
  std::string url;
  std::string method = "GET";
  Headers headers;

  /// @brief The value of a header, matched without regard to case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

/// @brief `length` bytes of an open file from `offset`, read only as the web view takes them, so a
/// body of any size costs no memory. Owns the descriptor.
class FileSpan {
 public:
  FileSpan(int fd, std::uint64_t offset, std::uint64_t length) noexcept
      : fd_(fd), offset_(offset), length_(length) {}
  FileSpan(FileSpan&& other) noexcept;
  FileSpan& operator=(FileSpan&& other) noexcept;
  FileSpan(const FileSpan&) = delete;
  FileSpan& operator=(const FileSpan&) = delete;
  ~FileSpan();

  [[nodiscard]] std::uint64_t length() const { return length_; }
  /// @brief Reads the next bytes into `buffer`: how many (0 once the span is read), or the errno of a
  /// failed read. A file that ends before the span does fails with ENODATA.
  [[nodiscard]] std::expected<std::size_t, int> read(std::span<char> buffer);

 private:
  int fd_;
  std::uint64_t offset_;
  std::uint64_t length_;
  std::uint64_t done_ = 0;
};

using Body = std::variant<std::string, FileSpan>;

/// @brief The answer to a Request: what the page sees as the server's response.
struct Response {
  int status = 200;
  Headers headers;
  Body body;

  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
  [[nodiscard]] std::uint64_t body_length() const;
};

using SchemeHandler = std::function<Response(const Request&)>;

}  // namespace zel::platform
