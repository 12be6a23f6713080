/*
 * Describes the File, Edit and View menus and acts on the program's own items by their id; the
 * platform carries out standard items such as quit and copy. Settings and Toggle Span become
 * events sent to the page through the bridge. Reload, menu bar visibility and full screen act on
 * the window directly.
 */
#include "menu/application_menu.hpp"

#include <ostream>

#include "bridge/bridge.hpp"

namespace zel::menu {

using platform::ProgramItem, platform::Separator, platform::Shortcut, platform::StandardAction,
    platform::StandardItem;

platform::MenuBar application_menu() {
  return {
      {"File",
       {ProgramItem{"settings", "Settings", Shortcut{.control = true, .key = ","}}, Separator{},
        StandardItem{StandardAction::quit, "_Quit", ""}}},
      {"Edit",
       {StandardItem{StandardAction::undo, "_Undo", "Ctrl+Z"}, StandardItem{StandardAction::redo, "_Redo", "Ctrl+Y"},
        Separator{}, StandardItem{StandardAction::copy, "_Copy", "Ctrl+C"},
        StandardItem{StandardAction::cut, "_Cut", "Ctrl+X"}, StandardItem{StandardAction::paste, "_Paste", "Ctrl+V"},
        StandardItem{StandardAction::select_all, "_Select all", "Ctrl+A"}}},
      {"View",
       {ProgramItem{"reload", "Reload", Shortcut{.control = true, .key = "R"}},
        ProgramItem{"toggle_menu", "Toggle Menu", Shortcut{.shift = true, .alt = true, .key = "M"}}, Separator{},
        ProgramItem{"toggle_span", "Toggle Span", Shortcut{.alt = true, .key = "Enter"}},
        ProgramItem{"toggle_fullscreen", "Toggle Fullscreen", Shortcut{.key = "F11"}}}},
  };
}

// Each id tested here must match one given to a ProgramItem in application_menu; any other id
// falls through and does nothing.
void handle_menu_item(platform::Window& window, std::string_view id, std::ostream& out) {
  if (id == "settings") {
    bridge::emit(window, "zel:navigate", {{"uri", "@layout:root/settings"}});
  } else if (id == "reload") {
    window.reload();
  } else if (id == "toggle_menu") {
    window.set_menu_bar_visible(!window.is_menu_bar_visible());
  } else if (id == "toggle_span") {
    bridge::emit(window, "zel:toggleSpan", nullptr);
  } else if (id == "toggle_fullscreen") {
    // The printed state is the one before the toggle: entering full screen prints
    // "fullscreen=false".
    const bool full_screen = window.is_full_screen();
    out << "fullscreen=" << (full_screen ? "true" : "false") << std::endl;
    window.set_full_screen(!full_screen);
  }
}

}  // namespace zel::menu
