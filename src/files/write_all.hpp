#pragma once

#include <string_view>

namespace zel::files {

/// @brief Writes every byte to the descriptor, going on after short writes and interruptions;
/// false (with errno set) when it cannot.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

}  // namespace zel::files
