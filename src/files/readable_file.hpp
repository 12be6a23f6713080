#pragma once

#include <expected>
#include <string>

#include "files/descriptor.hpp"
#include "files/path_scope.hpp"

namespace zel::files {

/// @brief Opens the regular file at `place` for reading, without following a link and without waiting
/// on a FIFO or a device: anything but a regular file is refused, with the system's message or
/// "not a regular file".
[[nodiscard]] std::expected<Descriptor, std::string> open_regular_file(const Place& place);

}  // namespace zel::files
