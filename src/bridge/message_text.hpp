#pragma once

#include <string>
#include <string_view>

namespace zel::bridge {

/// @brief Bridge message text that a strict JSON parser accepts, and what had to change.
struct RepairedText {
  std::string text;
  bool number_out_of_range = false;  // such numbers became null
};

/// @brief Makes page text parseable without losing the request: bytes that are not UTF-8 and lone
/// UTF-16 surrogate escapes become U+FFFD (as a browser decodes them); numbers beyond the range of a
/// double become null and are reported, so the request can be refused under its id.
[[nodiscard]] RepairedText repair_message_text(std::string_view message);

}  // namespace zel::bridge
