#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::assets {

/// @brief The type that a well-known file signature at the start of `bytes` gives, if any.
[[nodiscard]] std::optional<std::string_view> sniff_content_type(std::string_view bytes);

/// @brief The type of a file by its extension; unknown extensions count as HTML.
[[nodiscard]] std::string_view content_type_for_extension(std::string_view path);

/// @brief Signature first (except for ".svg"), then the extension.
[[nodiscard]] std::string content_type(std::string_view bytes, std::string_view path);

}  // namespace zel::assets
