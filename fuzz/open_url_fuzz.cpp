// The link check of open-url: any text, however long, is answered in one pass, and what it lets through
// is a short http or https address of printable ASCII with "//" and something after it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/openable_link.hpp"

namespace {

bool is_web_address(std::string_view url) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string_view scheme = url.substr(0, url.find(':'));
  if (scheme.size() != 4 && scheme.size() != 5) return false;
  const char* web = scheme.size() == 4 ? "http" : "https";
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (lower(scheme[i]) != web[i]) return false;
  }
  return url.substr(scheme.size()).starts_with("://") && url.size() > scheme.size() + 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto checked = zel::bridge::check_openable_link(url);
  if (!checked) {
    if (!checked.error().starts_with("url not allowed: ")) std::abort();
    return 0;
  }
  if (url.size() > zel::bridge::max_openable_link_bytes || !is_web_address(url)) std::abort();
  for (const char c : url) {
    if (c <= ' ' || c >= '\x7f') std::abort();
  }
  return 0;
}
