#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.hpp"

namespace zel::platform {

struct Monitor {
  std::optional<std::string> name;
  int x = 0, y = 0;           // physical pixels
  int width = 0, height = 0;  // physical pixels
  double scale_factor = 1.0;
};

enum class EditCommand { undo, redo, copy, cut, paste, select_all };

/// @brief The main window with its web view. Every method but `post` runs on the event loop thread.
class Window {
 public:
  virtual ~Window() = default;

  /// @brief Safe from any thread: queues `task` to run on the event loop.
  /// Returns false when the loop is gone and the task will never run.
  virtual bool post(std::function<void()> task) = 0;
  /// @brief Ends the event loop; the application then exits.
  virtual void quit() = 0;

  virtual bool is_full_screen() const = 0;
  virtual void set_full_screen(bool on) = 0;
  virtual bool is_menu_bar_visible() const = 0;
  virtual void set_menu_bar_visible(bool visible) = 0;
  virtual void set_decorations(bool on) = 0;
  virtual void set_resizable(bool on) = 0;
  virtual void set_size(int width, int height) = 0;  // logical pixels, client area
  virtual void set_position(int x, int y) = 0;       // logical pixels, outer corner
  virtual void center() = 0;
  virtual double scale_factor() const = 0;
  virtual std::vector<Monitor> monitors() const = 0;

  /// @brief Loads the page again, also when the page no longer answers.
  virtual void reload() = 0;
  /// @brief Runs a script in the page's own scripting world.
  virtual void run_script(std::string_view script) = 0;
  /// @brief Hands a bridge message (JSON text) to the page side of the bridge.
  virtual void send_to_page(std::string_view message) = 0;
  virtual void edit(EditCommand command) = 0;
  /// @brief Opens an address with the desktop's default handler.
  virtual void open_external(const std::string& url) = 0;
};

}  // namespace zel::platform
