#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::platform::gtk {

using DropHandler = std::function<void(std::vector<std::string> paths)>;

struct PageRules {
  std::string app_origin;                    // the only origin of the top frame's documents
  std::vector<std::string> data_only_schemes;  // no frame shows a document of these
};

/// @brief Keeps the web view on the app page: the main frame never leaves the app origin (a link, a
/// script or a dropped file cannot replace the page), no frame shows a document of a data-only
/// origin, no new window opens, and files dropped anywhere on `drop_area` go to `on_drop` as local
/// paths instead of to the web view. `on_drop` must outlive the widgets.
void guard_page(WebKitWebView* view, GtkWidget* drop_area, PageRules rules, const DropHandler* on_drop);

}  // namespace zel::platform::gtk
