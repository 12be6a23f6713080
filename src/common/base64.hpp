#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

/// @brief Standard base64 (RFC 4648, with padding).
[[nodiscard]] std::string to_base64(std::span<const std::uint8_t> bytes);

/// @brief The bytes of standard base64 text; nothing when the text is not base64 (padding optional).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text);

}  // namespace zel
