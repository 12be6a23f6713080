#include "platform/gtk/gtk_window.hpp"

#include <iostream>

#include <nlohmann/json.hpp>

namespace zel::platform::gtk {
namespace {

gboolean run_task(gpointer task) {
  (*static_cast<std::function<void()>*>(task))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer task) { delete static_cast<std::function<void()>*>(task); }

void evaluate(WebKitWebView* view, std::string_view script, const char* world) {
  const std::string text(script);
  webkit_web_view_evaluate_javascript(view, text.c_str(), static_cast<gssize>(text.size()), world, nullptr, nullptr,
                                      nullptr, nullptr);
}

const char* editing_command(EditCommand command) {
  switch (command) {
    case EditCommand::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::redo: return WEBKIT_EDITING_COMMAND_REDO;
    case EditCommand::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  return WEBKIT_EDITING_COMMAND_COPY;
}

GdkMonitor* monitor_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return surface ? gdk_display_get_monitor_at_window(display, surface) : gdk_display_get_primary_monitor(display);
}

}  // namespace

GtkHostWindow::GtkHostWindow(GtkWidget* window, GtkWidget* menu_bar, WebKitWebView* view, std::string bridge_world)
    : window_(GTK_WINDOW(window)), menu_bar_(menu_bar), view_(view), bridge_world_(std::move(bridge_world)) {
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
}

gboolean GtkHostWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkHostWindow*>(self)->full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

bool GtkHostWindow::post(std::function<void()> task) {
  if (!loop_running_) return false;
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), delete_task);
  return true;
}

void GtkHostWindow::quit() { gtk_main_quit(); }

bool GtkHostWindow::is_full_screen() const { return full_screen_; }

void GtkHostWindow::set_full_screen(bool on) {
  if (on) gtk_window_fullscreen(window_);
  else gtk_window_unfullscreen(window_);
}

bool GtkHostWindow::is_menu_bar_visible() const { return gtk_widget_get_visible(menu_bar_); }

void GtkHostWindow::set_menu_bar_visible(bool visible) { gtk_widget_set_visible(menu_bar_, visible); }

void GtkHostWindow::set_decorations(bool on) { gtk_window_set_decorated(window_, on); }

void GtkHostWindow::set_resizable(bool on) { gtk_window_set_resizable(window_, on); }

void GtkHostWindow::set_size(int width, int height) {
  int menu_height = 0;
  if (is_menu_bar_visible()) gtk_widget_get_preferred_height(menu_bar_, nullptr, &menu_height);
  gtk_window_resize(window_, std::max(width, 1), std::max(height, 1) + menu_height);
}

void GtkHostWindow::set_position(int x, int y) { gtk_window_move(window_, x, y); }

void GtkHostWindow::center() {
  GdkMonitor* monitor = monitor_of(window_);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

double GtkHostWindow::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

std::vector<Monitor> GtkHostWindow::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<Monitor> list;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    list.push_back({model ? std::optional<std::string>(model) : std::nullopt, area.x * scale, area.y * scale,
                    area.width * scale, area.height * scale, static_cast<double>(scale)});
  }
  return list;
}

void GtkHostWindow::run_script(std::string_view script) { evaluate(view_, script, nullptr); }

void GtkHostWindow::send_to_page(std::string_view message) {
  const std::string literal = nlohmann::json(std::string(message)).dump();
  evaluate(view_, "globalThis.__zelDeliver && __zelDeliver(" + literal + ")", bridge_world_.c_str());
}

void GtkHostWindow::edit(EditCommand command) { webkit_web_view_execute_editing_command(view_, editing_command(command)); }

void GtkHostWindow::open_external(const std::string& url) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(window_, url.c_str(), GDK_CURRENT_TIME, &error)) {
    std::cerr << "zel-container: cannot open " << url << ": " << error->message << "\n";
    g_error_free(error);
  }
}

}  // namespace zel::platform::gtk
