/*
 * Rewrites a bridge message so that a strict JSON parser accepts it. Bytes that are not UTF-8 are
 * replaced first, and then Repairer walks the text once. It copies everything as it is, except for
 * string escapes and number tokens that must change. Inside strings, a high surrogate escape that
 * is followed by a low one is kept as a pair, and any lone surrogate escape becomes the escape for
 * U+FFFD. Outside strings, a number token whose value overflows a double is written as null and
 * flagged.
 */
#include "bridge/message_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/utf8.hpp"

namespace zel::bridge {
namespace {

constexpr std::string_view replacement_escape = "\\uFFFD";

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 unit of a "\uXXXX" escape at the start of `text`.
std::optional<unsigned> escaped_unit(std::string_view text) {
  if (text.size() < 6 || !text.starts_with("\\u")) return std::nullopt;
  unsigned unit = 0;
  const auto [end, error] = std::from_chars(text.data() + 2, text.data() + 6, unit, 16);
  if (error != std::errc{} || end != text.data() + 6) return std::nullopt;
  return unit;
}

class Repairer {
 public:
  explicit Repairer(std::string_view text) : rest_(text) { out_.text.reserve(text.size()); }

  RepairedText run() && {
    while (!rest_.empty()) {
      if (rest_.front() == '"') copy_string();
      else if (rest_.front() == '-' || (rest_.front() >= '0' && rest_.front() <= '9')) copy_number();
      else take(1);
    }
    return std::move(out_);
  }

 private:
  void take(std::size_t count) {
    count = std::min(count, rest_.size());
    out_.text.append(rest_.substr(0, count));
    rest_.remove_prefix(count);
  }

  void copy_string() {
    take(1);
    while (!rest_.empty() && rest_.front() != '"') {
      if (rest_.front() != '\\') take(1);
      else if (const auto unit = escaped_unit(rest_)) copy_unit_escape(*unit);
      else take(2);
    }
    // Takes the closing quote; if the text ended inside the string, take clamps the count to zero.
    take(1);
  }

  void copy_unit_escape(unsigned unit) {
    if (is_high_surrogate(unit)) {
      const auto next = escaped_unit(rest_.substr(6));
      if (next && is_low_surrogate(*next)) return take(12);
    }
    // A high escape with no low partner, or a low escape on its own, is swapped for the U+FFFD
    // escape and its six source bytes are skipped.
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      out_.text += replacement_escape;
      rest_.remove_prefix(6);
      return;
    }
    take(6);
  }

  void copy_number() {
    // The token runs over every number character; find gives npos at the end of the text, and min
    // caps that to the size. For example, "1e999" parses to infinity and is replaced with null.
    const auto length = std::min(rest_.find_first_not_of("0123456789+-.eE"), rest_.size());
    const std::string token(rest_.substr(0, length));
    if (std::isinf(std::strtod(token.c_str(), nullptr))) {
      out_.text += "null";
      out_.number_out_of_range = true;
      rest_.remove_prefix(length);
      return;
    }
    take(length);
  }

  std::string_view rest_;
  RepairedText out_;
};

}  // namespace

RepairedText repair_message_text(std::string_view message) {
  if (is_valid_utf8(message)) return Repairer(message).run();
  const std::string valid = replace_invalid_utf8(message);
  return Repairer(valid).run();
}

}  // namespace zel::bridge
