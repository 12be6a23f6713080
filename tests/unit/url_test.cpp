/*
 * Unit tests for the URL helpers: strip_query cuts a URL at its first '?' or '#', percent_decode
 * turns %XX escapes into bytes and leaves malformed escapes as text, and is_valid_utf8 checks byte
 * sequences. Each test loops over a table of input and expected pairs, and SCOPED_TRACE names the
 * input that failed.
 */
#include "assets/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/utf8.hpp"

namespace zel {
namespace {

using namespace std::string_literals;

// UTF-8 form of the replacement character, expected once for each decoded byte that does not form
// valid UTF-8.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

TEST(StripQuery, CutsAtTheFirstQuestionMarkOrHash) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"zel://localhost/a.js?v=1#top", "zel://localhost/a.js"},
      {"zel://localhost/#/route?x=1", "zel://localhost/"},
      {"zel://localhost/a.js", "zel://localhost/a.js"},
      {"?only", ""},
  };
  for (const auto& [url, stripped] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(assets::strip_query(url), stripped);
  }
}

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  // In "%%41" the first '%' has no two hex digits after it, so it stays as text and "%41" still
  // decodes. "%00x" needs the s literal so the NUL counts in the expected string.
  const std::pair<std::string_view, std::string> cases[] = {
      {"%E4%B8%AD.js", "\xE4\xB8\xAD.js"},
      {"%2Fdata%2fapp", "/data/app"},
      {"a%20b", "a b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"%41", "A"},
      {"%00x", "\0x"s},
  };
  for (const auto& [text, decoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(assets::percent_decode(text), decoded);
  }
}

TEST(PercentDecode, ReplacesEachByteThatIsNotUtf8) {
  // One replacement per byte, so the three-byte surrogate gives three replacements, while a valid
  // four-byte sequence passes through unchanged.
  const std::pair<std::string_view, std::string> cases[] = {
      {"%FF.js", std::string(replacement) + ".js"},
      {"%C0%AF", std::string(replacement) + std::string(replacement)},  // overlong "/"
      {"%ED%A0%80", std::string(replacement) + std::string(replacement) + std::string(replacement)},  // surrogate
      {"%F4%90%80%80", std::string(replacement) + std::string(replacement) + std::string(replacement) +
                           std::string(replacement)},  // beyond U+10FFFF
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [text, decoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(assets::percent_decode(text), decoded);
  }
}

TEST(Utf8, ValidatesSequenceBoundaries) {
  // Covers the lowest and highest valid value of each sequence length, plus overlong forms,
  // surrogates, values above U+10FFFF, a lone continuation byte and a truncated sequence.
  const std::pair<std::string, bool> cases[] = {
      {"plain ascii", true},          {"\xC2\x80", true},         {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},         {"\xED\x9F\xBF", true},     {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},     {"\xC1\xBF", false},        {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},        {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},    {"\x80", false},            {"\xE4\xB8", false},
  };
  for (const auto& [bytes, valid] : cases) {
    // PrintToString escapes the non-ASCII bytes so the trace stays readable.
    SCOPED_TRACE(::testing::PrintToString(bytes));
    EXPECT_EQ(is_valid_utf8(bytes), valid);
  }
}

}  // namespace
}  // namespace zel
