#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/descriptor.hpp"

namespace zel::serial {

/// @brief The baud rates a line can be set to.
[[nodiscard]] bool is_supported_baud_rate(double rate);

/// @brief Where the kernel shows its tty drivers and processes (`proc`) and its consoles (`sys`);
/// tests point them at a fixture.
struct KernelFolders {
  std::filesystem::path proc = "/proc";
  std::filesystem::path sys = "/sys";
};

/// @brief Opens the terminal device at `path` as a raw 8N1 line at `baud_rate`, non-blocking.
/// Refuses, with a text saying why: relative paths, anything that is not a terminal (checked on the
/// opened descriptor), the kernel's consoles (`sys`/class/tty/console/active), and a terminal that a
/// running session has as its controlling terminal (a console or terminal window, whose keystrokes
/// must not be read). What cannot be checked counts against the line: an unreadable console list or
/// process entry refuses it. The line is locked (flock) while open, so a second opening, by this
/// program or another that locks its lines, is refused.
[[nodiscard]] std::expected<files::Descriptor, std::string> open_terminal(std::string_view path, double baud_rate,
                                                                          const KernelFolders& kernel = {});

}  // namespace zel::serial
