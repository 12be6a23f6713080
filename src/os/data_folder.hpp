#pragma once

#include <filesystem>
#include <string_view>

namespace zel::os {

/// @brief The per-user folder of the application: $XDG_DATA_HOME (else ~/.local/share) + identifier.
/// Only computed; the web view creates it on first use.
[[nodiscard]] std::filesystem::path application_data_folder(std::string_view identifier);

}  // namespace zel::os
