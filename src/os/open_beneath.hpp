#pragma once

#include <filesystem>
#include <string_view>

namespace zel::os {

/// @brief Opens `relative` for reading, refusing in the kernel any walk that leaves `root` (through
/// links as well: errno EXDEV); a NUL byte in `relative` is refused (EINVAL) rather than cut off.
/// Returns the descriptor, or -1 with errno set.
[[nodiscard]] int open_beneath(const std::filesystem::path& root, std::string_view relative);

/// @brief The same beneath an open folder descriptor, which stays open.
[[nodiscard]] int open_beneath(int folder, std::string_view relative);

}  // namespace zel::os
