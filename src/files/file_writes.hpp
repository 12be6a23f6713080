#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "files/descriptor.hpp"
#include "files/path_scope.hpp"

namespace zel::files {

/// @brief Writes every byte to the descriptor, going on after short writes and interruptions;
/// false (with errno set) when it cannot.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

using WriteStatus = std::expected<void, std::string>;

/// @brief Lets `fill` write a private (0600) temporary file in the folder of `place`, then renames it
/// over the place and syncs the folder, so readers and crashes only ever see the old file or the whole
/// new one. A folder at the place is refused before anything is written. Fails with `fill`'s text or
/// the system's message; the temporary file never stays behind.
[[nodiscard]] WriteStatus replace_file(const Place& place, const std::function<WriteStatus(int fd)>& fill);

/// @brief Opens each folder of `relative` below `folder`, making the missing ones private to the user
/// (0700); a link or anything else in the way is a failure. Answers the last folder (O_PATH).
[[nodiscard]] std::expected<Descriptor, std::string> make_private_folders(int folder,
                                                                         const std::filesystem::path& relative);

/// @brief Makes the rename of an entry of the folder survive a power cut.
[[nodiscard]] WriteStatus sync_folder(int folder);

/// @brief The system's message for an errno value.
[[nodiscard]] std::unexpected<std::string> system_failure(int error_number);

}  // namespace zel::files
