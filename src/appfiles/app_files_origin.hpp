#pragma once

#include <filesystem>
#include <string_view>

#include "platform/scheme.hpp"

namespace zel::appfiles {

/// @brief Serves each local app from an origin of its own, `<scheme>://<host of its id>/`, over its
/// folder "apps/<id>/" of `config_folder` and nothing else; the base system's host serves the config
/// folder's "components/" and "services/". Files open beneath the app's folder (links that leave it
/// are refused), answers are typed and ranged as data files are, and no other origin may read them.
[[nodiscard]] platform::Response serve_app_file(const std::filesystem::path& config_folder,
                                                const platform::Request& request, std::string_view scheme);

}  // namespace zel::appfiles
