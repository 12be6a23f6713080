#pragma once

#include <string>
#include <string_view>

namespace zel {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

/// @brief The bytes with every sequence that is not UTF-8 replaced by U+FFFD.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace zel
