#include "appfiles/app_host.hpp"

#include <algorithm>
#include <cstdint>

#include "common/utf8.hpp"

namespace zel::appfiles {
namespace {

constexpr std::string_view encoded_prefix = "id--";
constexpr std::string_view base32_alphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t longest_label = 63;

bool is_lower_alphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool is_plain_label(std::string_view text) {
  if (text.empty() || text.size() > longest_label) return false;
  if (text.front() == '-' || text.back() == '-' || text.find("--") != std::string_view::npos) return false;
  return std::ranges::all_of(text, [](char c) { return is_lower_alphanumeric(c) || c == '-'; });
}

// An app id names one entry of the apps folder: UTF-8 text, not "." or "..", without separators or NUL.
// The page builds a host for exactly these ids.
bool is_app_id(std::string_view text) {
  return !text.empty() && text != "." && text != ".." &&
         text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos && is_valid_utf8(text);
}

// Only the canonical spelling: unused low bits zero and no dangling character.
std::optional<std::string> base32_decode(std::string_view text) {
  std::string bytes;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const auto value = base32_alphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  if (bits >= 5 || (buffer & ((1U << bits) - 1)) != 0) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> app_id_of_host(std::string_view host) {
  if (is_plain_label(host)) return std::string(host);
  if (!host.starts_with(encoded_prefix)) return std::nullopt;
  auto id = base32_decode(host.substr(encoded_prefix.size()));
  if (!id || !is_app_id(*id) || is_plain_label(*id)) return std::nullopt;
  return id;
}

}  // namespace zel::appfiles
