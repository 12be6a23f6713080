/*
 * Parses an HTTP Range value of the bytes unit into start and length pairs clipped to a known file
 * size. The value is split on commas and each non-empty spec goes through parse_one, which answers
 * a range, nothing for a spec that lies past the end, or invalid. The caller then tells a set
 * whose specs were all dropped apart as no_overlap.
 */
#include "datafiles/byte_range.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace zel::datafiles {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Range units are case-insensitive tokens.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // Only the text side is lowercased, so the prefix must already be lowercase, as "bytes=" is.
  return text.size() >= prefix.size() &&
         std::ranges::equal(text.substr(0, prefix.size()), prefix,
                            [](unsigned char a, unsigned char b) { return std::tolower(a) == b; });
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a trailing character or a value beyond 64 bits is rejected; from_chars for an
  // unsigned type takes no sign.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One range spec; nothing when it lies wholly past the end of the file.
std::expected<std::optional<ByteRange>, RangeError> parse_one(std::string_view spec, std::uint64_t size) {
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::unexpected(RangeError::invalid);
  const std::string_view first = trim(spec.substr(0, dash)), last = trim(spec.substr(dash + 1));
  if (first.empty()) {
    const auto suffix = parse_number(last);
    if (!suffix) return std::unexpected(RangeError::invalid);
    // A suffix spec "-N" asks for the last N bytes; zero of them, or an empty file, leaves nothing
    // to send.
    if (*suffix == 0 || size == 0) return std::nullopt;
    const std::uint64_t length = std::min(*suffix, size);
    // For size 1000, "-300" gives start 700 length 300, and "-5000" is clamped to start 0 length
    // 1000.
    return ByteRange{size - length, length};
  }
  const auto start = parse_number(first);
  if (!start) return std::unexpected(RangeError::invalid);
  // A start at or past the end drops this spec rather than failing, so other specs in the set can
  // still be served.
  if (*start >= size) return std::nullopt;
  // Open-ended "500-" on 1000 bytes runs to the end: start 500 length 500.
  if (last.empty()) return ByteRange{*start, size - *start};
  const auto end = parse_number(last);
  if (!end || *end < *start) return std::unexpected(RangeError::invalid);
  // The end is inclusive and clamped to the last byte: "0-1999" on 1000 bytes gives 999-0+1 =
  // 1000; start < size here, so size - 1 cannot wrap.
  return ByteRange{*start, std::min(*end, size - 1) - *start + 1};
}

}  // namespace

std::expected<std::vector<ByteRange>, RangeError> parse_byte_ranges(std::string_view header, std::uint64_t size) {
  std::vector<ByteRange> ranges;
  // An empty value is an empty set, not an error.
  if (header.empty()) return ranges;
  constexpr std::string_view prefix = "bytes=";
  if (!starts_with_ignoring_case(header, prefix)) return std::unexpected(RangeError::invalid);
  header.remove_prefix(prefix.size());
  bool dropped = false;
  for (;;) {
    const auto comma = header.find(',');
    const std::string_view spec = trim(header.substr(0, comma));
    // Empty specs from doubled or trailing commas are skipped.
    if (!spec.empty()) {
      auto range = parse_one(spec, size);
      // One malformed spec fails the whole value.
      if (!range) return std::unexpected(range.error());
      if (*range) ranges.push_back(**range);
      else dropped = true;
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  // no_overlap needs a dropped spec and none kept; a value holding only empty specs, such as
  // "bytes=,", gives an empty list.
  if (dropped && ranges.empty()) return std::unexpected(RangeError::no_overlap);
  return ranges;
}

}  // namespace zel::datafiles
