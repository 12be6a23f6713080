#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/path_scope.hpp"
#include "datafiles/data_file.hpp"
#include "platform/scheme.hpp"

namespace zel::datafiles {

/// @brief Largest range answered when a request asks for more than a third of the file.
inline constexpr std::uint64_t max_range_length = 409600;

/// @brief Serves files inside `scope`: the URL is the data-file origin, "/" and a percent-encoded
/// absolute path. One range of a `Range` request is answered, so media can stream. Bodies are
/// file spans, read only as the page takes them.
[[nodiscard]] platform::Response serve_data_file(const files::PathScope& scope, const platform::Request& request,
                                                 std::string_view data_origin, std::string_view app_origin);

/// @brief Answers a request for an open file, whole or one range of it, typed by its bytes and
/// `shown_path`. Every answer allows `allowed_origin` to read it across origins, unless it is empty.
[[nodiscard]] platform::Response serve_file(DataFile file, const std::string& shown_path,
                                            const platform::Request& request, std::string_view allowed_origin);

}  // namespace zel::datafiles
