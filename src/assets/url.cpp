/*
 * Cleans up the path part of a request URL. strip_query cuts at the first `?` or `#`.
 * percent_decode turns %XX escapes into raw bytes, then replaces any byte sequences that are not
 * valid UTF-8.
 */
#include "assets/url.hpp"

#include <optional>

#include "common/utf8.hpp"

namespace zel::assets {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::string decode_escapes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A `%` needs two more characters after it. A truncated escape, or one with non-hex digits
    // such as `%zz`, is copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      auto high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high && low) {
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

}  // namespace

std::string_view strip_query(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

std::string percent_decode(std::string_view text) {
  return replace_invalid_utf8(decode_escapes(text));
}

}  // namespace zel::assets
