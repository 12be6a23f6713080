/*
 * Encodes bytes as padded standard base64 and decodes such text back, rejecting anything that is
 * not the one canonical spelling of some byte string. A lookup table built at compile time gives
 * each alphabet character its six-bit value and marks every other byte as not_base64. Decoding
 * shifts six bits per character into an accumulator and emits a byte whenever eight or more are
 * held.
 */
#include "common/base64.hpp"

#include <algorithm>
#include <array>

namespace zel {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int not_base64 = -1;

// Every byte starts as not_base64, then the 64 alphabet characters get their index, so decoding
// needs one lookup per character.
constexpr std::array<int, 256> digit_values = [] {
  std::array<int, 256> values{};
  values.fill(not_base64);
  for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return values;
}();

}  // namespace

std::string to_base64(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Four characters per started group of three bytes: 4 bytes reserve (4+2)/3*4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = bytes[at] << 16;
    if (count > 1) group |= bytes[at + 1] << 8;
    if (count > 2) group |= bytes[at + 2];
    for (std::size_t digit = 0; digit < 4; ++digit) {
      // Digits up to `count` carry data and the rest are '=': for the single byte 0x4D, group is
      // 0x4D0000, digits 0 and 1 give 'T' and 'Q', then "==".
      text += digit <= count ? alphabet[(group >> (18 - 6 * digit)) & 0x3f] : '=';
    }
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Padding is stripped only from text that is a whole number of quads; unpadded text goes on as
  // is, and an '=' anywhere else fails the table lookup.
  if (text.size() % 4 == 0 && text.ends_with("==")) text.remove_suffix(2);
  else if (text.size() % 4 == 0 && text.ends_with('=')) text.remove_suffix(1);
  // A lone digit after the last full quad holds six bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = digit_values[static_cast<unsigned char>(c)];
    if (value == not_base64) return std::nullopt;
    group = (group << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(group >> bits));
      // Keeps only the bits not yet emitted, so the accumulator never holds more than 13 bits.
      group &= (1u << bits) - 1;
    }
  }
  // The unused low bits of the last digit must be zero, so every byte string has one spelling.
  if (group != 0) return std::nullopt;
  return bytes;
}

}  // namespace zel
