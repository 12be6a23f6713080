#pragma once

#include <string>
#include <variant>
#include <vector>

namespace zel::platform {

/// @brief A key combination such as Ctrl+, or Shift+Alt+M. Keys are named "A".."Z", "F1".."F12",
/// "Enter" or a single punctuation character.
struct Shortcut {
  bool control = false;
  bool shift = false;
  bool alt = false;
  std::string key;
};

/// @brief An item of ours: activating it (click or shortcut) reports its id to the menu handler.
struct ProgramItem {
  std::string id;
  std::string label;
  Shortcut shortcut;
};

/// @brief Items whose work the host itself does.
enum class StandardAction { quit, undo, redo, copy, cut, paste, select_all };

struct StandardItem {
  StandardAction action;
  std::string label;
  std::string shortcut_text;  // shown only; registers no shortcut
};

struct Separator {};

using MenuEntry = std::variant<ProgramItem, StandardItem, Separator>;

struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
};

using MenuBar = std::vector<Submenu>;

}  // namespace zel::platform
