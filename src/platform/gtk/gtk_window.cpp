/*
 * Implements the platform window on a GTK window holding a menu bar and a WebKit view. The
 * constructor tracks full screen through the window-state signal and ends any reload watch through
 * the view's load-changed signal. `post` queues tasks on the GLib main loop until
 * `mark_loop_ended` is called. `reload`, `ping_page`, `on_reload_watch` and `on_load_changed`
 * share `reload_watch_` and `page_answered_`: a reload starts a periodic ping, and either a
 * finished load or an unanswered ping stops it. Scripts and bridge messages reach the page through
 * `evaluate`.
 */
#include "platform/gtk/gtk_window.hpp"

#include <iostream>

#include <nlohmann/json.hpp>

namespace zel::platform::gtk {
namespace {

// Runs the heap-held task once and removes the idle source; `delete_task`, given as the source's
// destroy notify, then frees the `std::function`.
gboolean run_task(gpointer task) {
  (*static_cast<std::function<void()>*>(task))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer task) { delete static_cast<std::function<void()>*>(task); }

// Copies the string_view so the script gets a terminated buffer with an explicit length; no
// callback is passed, so results and errors are dropped.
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
  // Reached only if `command` holds a value the switch does not list.
  return WEBKIT_EDITING_COMMAND_COPY;
}

constexpr guint reload_answer_limit_seconds = 5;

// An unrealized window has no GdkWindow yet, so the display's primary monitor is used instead; the
// result may still be null, which `center` checks.
GdkMonitor* monitor_of(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return surface ? gdk_display_get_monitor_at_window(display, surface) : gdk_display_get_primary_monitor(display);
}

}  // namespace

GtkHostWindow::GtkHostWindow(GtkWidget* window, GtkWidget* menu_bar, WebKitWebView* view, std::string bridge_world)
    : window_(GTK_WINDOW(window)), menu_bar_(menu_bar), view_(view), bridge_world_(std::move(bridge_world)) {
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

gboolean GtkHostWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // Keeps only the full-screen bit; returning FALSE lets other handlers see the event too.
  static_cast<GtkHostWindow*>(self)->full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

bool GtkHostWindow::post(std::function<void()> task) {
  // `loop_running_` is atomic, so this check can be made off the loop thread; a refusal tells the
  // caller the task will never run.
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
  // The GTK window also holds the menu bar, so its height is added to give the view the requested
  // height: set_size(800, 600) with a 30-pixel bar resizes to 800×630.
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
  // Centers within the work area: with a work area at x 0 and 1920 wide, an 800-wide window moves
  // to x 560.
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
    // GDK geometry is in logical pixels, so it is multiplied by the integer scale: a 1280-wide
    // monitor at scale 2 reports 2560.
    list.push_back({model ? std::optional<std::string>(model) : std::nullopt, area.x * scale, area.y * scale,
                    area.width * scale, area.height * scale, static_cast<double>(scale)});
  }
  return list;
}

// A web process whose main thread is stuck (a page's endless loop, a media pipeline deadlocked while
// the old page is torn down) never finishes a reload. Until the reload finishes, the page is asked
// for an answer every few seconds; without one the web process is ended, and the crash recovery
// loads the page in a new one.
void GtkHostWindow::reload() {
  webkit_web_view_reload(view_);
  // A reload while a watch runs keeps that watch instead of starting a second timer.
  if (reload_watch_ != 0) return;
  ping_page();
  reload_watch_ = g_timeout_add_seconds(reload_answer_limit_seconds, on_reload_watch, this);
}

void GtkHostWindow::ping_page() {
  // Cleared before the trivial script is sent; the callback sets it on success or error alike,
  // since any answer shows the web process's main thread turned.
  page_answered_ = false;
  webkit_web_view_evaluate_javascript(
      view_, "0", -1, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        g_autoptr(GError) error = nullptr;
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
          g_object_unref(value);
        }
        static_cast<GtkHostWindow*>(self)->page_answered_ = true;
      },
      this);
}

gboolean GtkHostWindow::on_reload_watch(gpointer self) {
  auto* window = static_cast<GtkHostWindow*>(self);
  if (window->page_answered_) {
    window->ping_page();
    return G_SOURCE_CONTINUE;
  }
  // Zeroed before the process is ended so that a later reload starts a fresh watch.
  window->reload_watch_ = 0;
  webkit_web_view_terminate_web_process(window->view_);
  return G_SOURCE_REMOVE;
}

void GtkHostWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkHostWindow*>(self);
  // Only a finished load ends the watch; other load events, and loads with no watch running, are
  // ignored.
  if (event != WEBKIT_LOAD_FINISHED || window->reload_watch_ == 0) return;
  g_source_remove(window->reload_watch_);
  window->reload_watch_ = 0;
}

void GtkHostWindow::run_script(std::string_view script) { evaluate(view_, script, nullptr); }

void GtkHostWindow::send_to_page(std::string_view message) {
  // JSON-encodes the message as a string literal so quotes or newlines in it cannot break the
  // script; the call does nothing if `__zelDeliver` is undefined in the bridge world.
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
