#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/menu.hpp"
#include "platform/scheme.hpp"
#include "platform/window.hpp"

namespace zel::platform {

struct Icon {
  int size = 0;  // square, RGBA, 8 bits per channel
  std::span<const std::uint8_t> rgba;
};

struct WindowSettings {
  std::string title;
  int width = 800;
  int height = 600;
  bool resizable = true;
  Icon icon;
};

/// @brief An origin answered in-process, e.g. scheme "zel" + host "localhost".
struct LocalOrigin {
  std::string scheme;
  std::string host;
  SchemeHandler handler;
  /// @brief False for an origin of data only: no frame may show its documents, so no page can run
  /// script in it.
  bool shows_documents = true;

  [[nodiscard]] std::string origin() const { return scheme + "://" + host; }
};

struct WebViewSettings {
  std::filesystem::path data_folder;  // the web view keeps its profile here
  std::vector<LocalOrigin> origins;   // the first one is the app origin
  std::string start_url;
  std::string page_script;   // runs at document start in the app page, in the page's world
  std::string bridge_script; // runs at document start in the app page, in the bridge's own world
};

struct Hooks {
  std::function<void(Window&, const std::string& item_id)> on_menu_item;
  /// @brief A bridge message from the app page of the main window (never from a frame or another origin).
  std::function<void(Window&, std::string message)> on_page_message;
  /// @brief A new document of the main window is about to run (the first page, a reload, a crash recovery).
  std::function<void(Window&)> on_page_load;
  /// @brief Files dropped on the window, as local paths; the web view never gets them.
  std::function<void(Window&, std::vector<std::string> paths)> on_file_drop;
  std::function<void(Window&)> on_start;
  std::function<void(Window&)> on_stop;  // the loop has ended; the window still exists
};

struct ApplicationSettings {
  std::string identifier;
  std::string name;
  WindowSettings window;
  WebViewSettings web_view;
  MenuBar menu;
  Hooks hooks;
};

/// @brief Creates the main window and runs the event loop until it ends.
/// Fails with a text when the display or the web view cannot be created.
[[nodiscard]] std::expected<void, std::string> run(ApplicationSettings settings);

}  // namespace zel::platform
