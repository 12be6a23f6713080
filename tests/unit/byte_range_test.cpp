/*
 * Checks parse_byte_ranges, which reads an HTTP Range header against a resource size and returns
 * either a list of ByteRange start and length pairs or a RangeError. Bad syntax gives invalid. A
 * well-formed set whose ranges all fall past the end gives no_overlap.
 */
#include "datafiles/byte_range.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zel::datafiles {
namespace {

using Ranges = std::vector<ByteRange>;

struct RangeCase {
  std::string_view header;
  std::uint64_t size;
  Ranges ranges;
};

TEST(ParseByteRanges, ReadsRangeSetsAgainstTheSize) {
  // Ranges are given as start and length. "bytes=-5" on 1000 bytes means the last five, starting
  // at 995. An end past the size is cut, so 990-2000 gives length 10. An unsatisfiable member such
  // as 5000- or -0 is dropped while the rest are kept. The unit name is case-insensitive, spaces
  // and empty members are skipped, and an empty set is not an error.
  const RangeCase cases[] = {
      {"bytes=0-99", 1000, {{0, 100}}},
      {"Bytes=0-1", 1000, {{0, 2}}},
      {"BYTES=-5", 1000, {{995, 5}}},
      {"bytes=0-", 1000, {{0, 1000}}},
      {"bytes=990-2000", 1000, {{990, 10}}},
      {"bytes=999-999", 1000, {{999, 1}}},
      {"bytes=-500", 3000000, {{2999500, 500}}},
      {"bytes=-5000", 1000, {{0, 1000}}},
      {"bytes=10-19, 50-59", 1000, {{10, 10}, {50, 10}}},
      {"bytes= 1 - 2 ,,", 1000, {{1, 2}}},
      {"bytes=5000-,0-9", 1000, {{0, 10}}},
      {"bytes=-0,0-0", 1000, {{0, 1}}},
      {"bytes=", 1000, {}},
      {"", 1000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const auto ranges = parse_byte_ranges(c.header, c.size);
    ASSERT_TRUE(ranges.has_value());
    EXPECT_EQ(*ranges, c.ranges);
  }
}

struct ErrorCase {
  std::string_view header;
  std::uint64_t size;
  RangeError error;
};

TEST(ParseByteRanges, RejectsBadSyntaxAndRangesPastTheEnd) {
  // A number too large for 64 bits is invalid rather than clamped. no_overlap needs every range to
  // miss, and any range misses a file of size zero.
  const ErrorCase cases[] = {
      {"bytes=abc", 1000, RangeError::invalid},
      {"items=0-1", 1000, RangeError::invalid},
      {"bytesx=0-1", 1000, RangeError::invalid},
      {"byte=0-1", 1000, RangeError::invalid},
      {"bytes=5-2", 1000, RangeError::invalid},
      {"bytes=0-1,x", 1000, RangeError::invalid},
      {"bytes=-", 1000, RangeError::invalid},
      {"bytes=+1-2", 1000, RangeError::invalid},
      {"bytes=1-2-3", 1000, RangeError::invalid},
      {"bytes=99999999999999999999999-", 1000, RangeError::invalid},
      {"bytes=1000-", 1000, RangeError::no_overlap},
      {"bytes=2000-3000, 1000-", 1000, RangeError::no_overlap},
      {"bytes=-0", 1000, RangeError::no_overlap},
      {"bytes=0-", 0, RangeError::no_overlap},
      {"bytes=-500", 0, RangeError::no_overlap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const auto ranges = parse_byte_ranges(c.header, c.size);
    ASSERT_FALSE(ranges.has_value());
    EXPECT_EQ(ranges.error(), c.error);
  }
}

}  // namespace
}  // namespace zel::datafiles
