#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zel::bridge {

/// @brief The longest address handed to the desktop's default handler, in bytes.
inline constexpr std::size_t max_openable_link_bytes = 8192;

/// @brief Whether `url` may be handed to the desktop's default handler: an http or https address (the
/// scheme in any case) with "//" and a host, in printable ASCII without spaces, at most
/// `max_openable_link_bytes` long. The error says why not. One pass over the text, whatever its length.
[[nodiscard]] std::expected<void, std::string> check_openable_link(std::string_view url);

}  // namespace zel::bridge
