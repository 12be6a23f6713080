#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel::appfiles {

/// @brief The host of the base system's own hosted pages (the config folder's "components" and
/// "services"); no app id maps to it.
inline constexpr std::string_view base_system_host = "base--system";

/// @brief The app id that an app-files host names, or nothing when it names none.
/// An app id is any one name of an entry of the apps folder: UTF-8, not "." or "..", without "/", "\"
/// or NUL. An id that is a plain host label (lower-case letters and digits, inner single hyphens, at
/// most 63 characters) is its own host; any other id is "id--" and the lower-case, unpadded base32 of
/// its UTF-8 bytes. Each id has exactly one host, so each app has exactly one origin.
[[nodiscard]] std::optional<std::string> app_id_of_host(std::string_view host);

}  // namespace zel::appfiles
