#pragma once

#include <iosfwd>
#include <string_view>

#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace zel::menu {

/// @brief File / Edit / View with the program's items and their shortcuts.
[[nodiscard]] platform::MenuBar application_menu();

/// @brief Carries out a program item, clicked or reached by its shortcut. Unknown ids do nothing.
/// `out` receives the full-screen state line.
void handle_menu_item(platform::Window& window, std::string_view id, std::ostream& out);

}  // namespace zel::menu
