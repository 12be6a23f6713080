// The URL helpers of the local origins: any text decodes to valid UTF-8, and the path part of a URL
// holds no query or fragment.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/url.hpp"

namespace {

// Well-formed UTF-8: no stray continuation, no overlong form, no surrogate, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const std::string_view path = zel::assets::strip_query(url);
  if (path.find_first_of("?#") != std::string_view::npos || !url.starts_with(path)) std::abort();
  if (!is_utf8(zel::assets::percent_decode(url))) std::abort();
  return 0;
}
