/*
 * Builds the program's settings and runs it. It makes the data folder private, sweeps stale
 * temporaries on a side thread and creates a bridge over the folder's file operations. It sets up
 * three local origins: the embedded app page, the data folder's files and apps' own files under
 * config. The page scripts get the origins filled in, and window hooks pass menu items, page
 * messages, page loads and file drops on. The bridge lives in an optional that the stop hook
 * resets, so it is destroyed while the window still exists.
 */
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "appfiles/app_files_origin.hpp"
#include "assets/app_origin.hpp"
#include "bridge/bridge.hpp"
#include "datafiles/data_origin.hpp"
#include "files/temporary_files.hpp"
#include "main/commands.hpp"
#include "main/identity.hpp"
#include "menu/application_menu.hpp"
#include "os/allocator.hpp"
#include "os/data_folder.hpp"
#include "os/start_hook.hpp"
#include "platform/application.hpp"

namespace zel::embedded {
std::string_view bridge_page_side();
std::string_view bridge_relay();
}  // namespace zel::embedded

namespace zel {
namespace {

// Computed at compile time; it must outlive the window, because the icon refers to these pixels
// through a span.
constexpr auto icon_pixels = identity::window_icon();

// The page scripts name the origins through placeholders.
std::string embedded_text_with_origins(std::string_view script, const std::string& app_origin,
                                       const std::string& data_origin) {
  std::string text(script);
  for (const auto& [placeholder, value] : {std::pair<std::string, std::string>{"__ZEL_APP_ORIGIN__", app_origin},
                                           {"__ZEL_DATA_ORIGIN__", data_origin},
                                           {"__ZEL_APP_FILES_SCHEME__", std::string(identity::app_files_scheme)}}) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

platform::LocalOrigin origin(std::string_view scheme, platform::SchemeHandler handler) {
  return {std::string(scheme), std::string(identity::host), std::move(handler)};
}

int run() {
  os::keep_freed_response_memory();
  const auto data_folder = os::application_data_folder(identity::identifier);
  // A failure is only reported, and start-up continues.
  if (const auto made = os::make_private_folder(data_folder); !made) {
    std::cerr << "zel-container: " << made.error() << "\n";
  }
  // Files and folders that a write or an unpack left when the program was killed; off the start path.
  const std::jthread sweeper([data_folder] { files::remove_stale_temporaries(data_folder); });
  const files::PathScope scope(data_folder);
  // The bridge is held in an optional so that on_stop can destroy it while the window is still
  // alive, before the rest of run unwinds.
  std::optional<bridge::Bridge> page_bridge(std::in_place, bridge::FileOperations(scope), run_command);

  // The handlers are set only after the origins exist, because they capture the origin strings
  // built from them.
  auto app = origin(identity::app_scheme, nullptr);
  auto data = origin(identity::data_scheme, nullptr);
  const std::string app_origin = app.origin(), data_origin = data.origin();
  app.handler = [app_origin](const platform::Request& request) {
    return assets::serve_app_request(assets::embedded_page(), request.url, app_origin);
  };
  data.handler = [scope, app_origin, data_origin](const platform::Request& request) {
    return datafiles::serve_data_file(scope, request, data_origin, app_origin);
  };
  // A page written into the data folder (an app's storage can hold one) must never run there.
  data.shows_documents = false;
  // Apps' own files are served from the config folder inside the data folder.
  auto app_files = origin(identity::app_files_scheme, [config_folder = data_folder / "config"](const auto& request) {
    return appfiles::serve_app_file(config_folder, request, identity::app_files_scheme);
  });

  // The origins go in as app, data, app files, in that order; the platform takes the first one as
  // the app origin. The hooks capture page_bridge by reference, which holds because platform::run
  // returns before run does.
  platform::ApplicationSettings settings{
      .identifier = std::string(identity::identifier),
      .name = std::string(identity::product_name),
      .window = {.title = std::string(identity::product_name),
                 .width = 800,
                 .height = 600,
                 .resizable = true,
                 .icon = {identity::icon_size, icon_pixels}},
      .web_view = {.data_folder = data_folder,
                   .origins = {std::move(app), std::move(data), std::move(app_files)},
                   .start_url = app_origin + "/index.html",
                   .page_script = embedded_text_with_origins(embedded::bridge_page_side(), app_origin, data_origin),
                   .bridge_script = embedded_text_with_origins(embedded::bridge_relay(), app_origin, data_origin)},
      .menu = menu::application_menu(),
      .hooks = {.on_menu_item = [](platform::Window& window,
                                   const std::string& id) { menu::handle_menu_item(window, id, std::cout); },
                .on_page_message = [&](platform::Window& window,
                                       std::string message) { page_bridge->handle(window, message); },
                .on_page_load = [&](platform::Window&) { page_bridge->page_loaded(); },
                .on_file_drop = bridge::emit_file_drop,
                .on_start = os::hide_menu_bar_after_start,
                .on_stop = [&](platform::Window&) { page_bridge.reset(); }},
  };
  // The exit status is 1 when the platform reports an error, such as a display or web view that
  // cannot be created.
  if (auto ran = platform::run(std::move(settings)); !ran) {
    std::cerr << "error while running " << identity::product_name << ": " << ran.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace zel

int main() { return zel::run(); }
