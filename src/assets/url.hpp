#pragma once

#include <string>
#include <string_view>

namespace zel::assets {

/// @brief The URL without its query and fragment.
[[nodiscard]] std::string_view strip_query(std::string_view url);

/// @brief Decodes %XX escapes; byte sequences that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string percent_decode(std::string_view text);

}  // namespace zel::assets
