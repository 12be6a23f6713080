#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace zel::datafiles {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;

  bool operator==(const ByteRange&) const = default;
};

enum class RangeError { invalid, no_overlap };

/// @brief Parses a "bytes=" range set against a file of `size` bytes. Ranges that start past the end
/// are dropped (all of them dropped is `no_overlap`); ends past the end are clamped; an empty set
/// gives no ranges.
[[nodiscard]] std::expected<std::vector<ByteRange>, RangeError> parse_byte_ranges(std::string_view header,
                                                                                  std::uint64_t size);

}  // namespace zel::datafiles
