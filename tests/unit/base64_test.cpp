/*
 * Runs to_base64 and from_base64 over the standard test strings in both directions, then checks
 * which malformed inputs make from_base64 return an empty optional.
 */
#include "common/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The last pair covers bytes above 0x7F and an embedded NUL, which a text-based encoder could
  // mangle.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},           {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(to_base64(bytes_of(plain)), encoded) << plain;
    EXPECT_EQ(from_base64(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(Base64, ReadsTextWithoutPadding) { EXPECT_EQ(from_base64("Zm9vYg"), bytes_of("foob")); }

TEST(Base64, RefusesTextThatIsNotBase64) {
  // "Zh==" is refused because the bits of h left over after its single output byte are not zero.
  // "Z" and "Zm9vY" each leave one lone character, which cannot carry a whole byte.
  const std::string texts[] = {"Zm9v!", "Z", "Zm9vY", "Zm=v", "Zh==", "Zm9 v", std::string("Zm\0v", 4), "=Zm9"};
  for (const auto& text : texts) {
    EXPECT_FALSE(from_base64(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace zel
