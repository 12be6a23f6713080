#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zel::files {

/// @brief Writes every byte to the descriptor, going on after short writes and interruptions;
/// false (with errno set) when it cannot.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

using WriteStatus = std::expected<void, std::string>;

/// @brief Lets `fill` write a private (0600) sibling temporary file, then renames it over `path`, so
/// readers and crashes only ever see the old file or the whole new one. Fails with `fill`'s text or
/// the system's message; the temporary file never stays behind.
[[nodiscard]] WriteStatus replace_file(const std::filesystem::path& path,
                                       const std::function<WriteStatus(int fd)>& fill);

/// @brief Creates every missing folder of `relative` below `root`, private to the user (0700);
/// folders that exist already are fine, anything else in the way is a failure.
[[nodiscard]] WriteStatus make_private_folders(const std::filesystem::path& root,
                                               const std::filesystem::path& relative);

/// @brief The system's message for an errno value.
[[nodiscard]] std::unexpected<std::string> system_failure(int error_number);

}  // namespace zel::files
