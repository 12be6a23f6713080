#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel::os {

/// @brief The per-user folder of the application: $XDG_DATA_HOME (else ~/.local/share) + identifier.
/// Only computed.
[[nodiscard]] std::filesystem::path application_data_folder(std::string_view identifier);

/// @brief Makes the folder private to the user (0700), creating it and its missing parents (0700, as
/// the XDG rules ask) first; call it before the web view creates anything inside.
[[nodiscard]] std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace zel::os
