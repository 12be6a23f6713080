#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <string>

#include "platform/window.hpp"

namespace zel::platform::gtk {

/// @brief The main window: a GTK window holding the menu bar above the web view.
class GtkHostWindow final : public Window {
 public:
  GtkHostWindow(GtkWidget* window, GtkWidget* menu_bar, WebKitWebView* view, std::string bridge_world);

  bool post(std::function<void()> task) override;
  void quit() override;
  bool is_full_screen() const override;
  void set_full_screen(bool on) override;
  bool is_menu_bar_visible() const override;
  void set_menu_bar_visible(bool visible) override;
  void set_decorations(bool on) override;
  void set_resizable(bool on) override;
  void set_size(int width, int height) override;
  void set_position(int x, int y) override;
  void center() override;
  double scale_factor() const override;
  std::vector<Monitor> monitors() const override;
  void reload() override;
  void run_script(std::string_view script) override;
  void send_to_page(std::string_view message) override;
  void edit(EditCommand command) override;
  void open_external(const std::string& url) override;

  /// @brief From here on `post` refuses: the loop will not turn again.
  void mark_loop_ended() { loop_running_ = false; }
  WebKitWebView* view() const { return view_; }

 private:
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_reload_watch(gpointer self);
  void ping_page();

  GtkWindow* window_;
  GtkWidget* menu_bar_;
  WebKitWebView* view_;
  std::string bridge_world_;
  bool full_screen_ = false;
  guint reload_watch_ = 0;  // while a reload is under way
  bool page_answered_ = false;
  std::atomic<bool> loop_running_ = true;
};

}  // namespace zel::platform::gtk
