#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/menu.hpp"
#include "platform/window.hpp"

namespace zel::platform::gtk {

using ItemActivated = std::function<void(const std::string& id)>;
using StandardActivated = std::function<void(StandardAction)>;

/// @brief A GTK menu bar for `menu`. Program items' shortcuts go to `accelerators` and stay active
/// while the bar is hidden.
GtkWidget* build_menu_bar(const MenuBar& menu, GtkAccelGroup* accelerators, ItemActivated on_item,
                          StandardActivated on_standard);

}  // namespace zel::platform::gtk
