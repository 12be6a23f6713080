/*
 * Implements header lookup and body length for Request and Response, and FileSpan: a move-only
 * owner of a descriptor that reads a byte range with pread. done_ counts the bytes already read,
 * so each read continues where the last one stopped.
 */
#include "platform/scheme.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace zel::platform {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // std::ranges::equal compares lengths too, so "content-type" matches "Content-Type" but no names
  // of different lengths ever match.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

std::optional<std::string_view> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // With duplicate names, the first pair in order wins.
    if (equals_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> Request::header(std::string_view name) const {
  return find_header(headers, name);
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  return find_header(headers, name);
}

std::uint64_t Response::body_length() const {
  if (const auto* bytes = std::get_if<std::string>(&body)) return bytes->size();
  return std::get<FileSpan>(body).length();
}

FileSpan::FileSpan(FileSpan&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), offset_(other.offset_), length_(other.length_), done_(other.done_) {}

FileSpan& FileSpan::operator=(FileSpan&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    offset_ = other.offset_;
    length_ = other.length_;
    done_ = other.done_;
  }
  return *this;
}

FileSpan::~FileSpan() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, int> FileSpan::read(std::span<char> buffer) {
  // The read is capped at what remains of the span; done_ grows only by counts within `wanted`, so
  // length_ - done_ never underflows.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length_ - done_));
  if (wanted == 0) return 0;
  for (;;) {
    // pread leaves the file offset untouched, so the position is kept in done_ alone.
    const ssize_t count = ::pread(fd_, buffer.data(), wanted, static_cast<off_t>(offset_ + done_));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(errno);
    // A zero return with bytes still owed means the file ended before the span did.
    if (count == 0) return std::unexpected(ENODATA);
    done_ += static_cast<std::uint64_t>(count);
    return static_cast<std::size_t>(count);
  }
}

}  // namespace zel::platform
