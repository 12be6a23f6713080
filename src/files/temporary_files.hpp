#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/descriptor.hpp"

namespace zel::files {

/// @brief A temporary file or folder made beside its target: "." + the target's name + ".tmp-" + six
/// random letters or digits, so listings that skip dot names pass over it and a later start finds it.
/// It stays locked (flock) while its descriptor is open, which tells a live one from a stale one.
struct Temporary {
  Descriptor fd;
  std::string name;
};

[[nodiscard]] bool is_temporary_name(std::string_view name);

/// @brief A new private (0600) temporary file for `target` in `folder`, open for writing; or errno.
[[nodiscard]] std::expected<Temporary, int> make_temporary_file(int folder, std::string_view target);

/// @brief A new private (0700) temporary folder for `target` in `folder`, open for reading; or errno.
[[nodiscard]] std::expected<Temporary, int> make_temporary_folder(int folder, std::string_view target);

/// @brief Removes `name` in `folder` with everything below it, never following a link; 0 or errno.
int remove_tree(int folder, const std::string& name);

/// @brief Removes the temporary files and folders below `root` that nothing holds any more (left by a
/// process that ended while writing); those of running writers stay.
void remove_stale_temporaries(const std::filesystem::path& root);

}  // namespace zel::files
