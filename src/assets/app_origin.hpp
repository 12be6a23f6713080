#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "platform/scheme.hpp"

namespace zel::assets {

/// @brief Answers a request of the app origin from the asset table. Paths that match no asset get
/// the entry document, so the page's own routes work on any path.
[[nodiscard]] platform::Response serve_app_request(const AssetTable& table, std::string_view url,
                                                   std::string_view app_origin);

}  // namespace zel::assets
