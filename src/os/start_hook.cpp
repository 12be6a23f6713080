/*
 * Detaches a thread whose only job is to post the menu bar hide to the window's loop.
 */
#include "os/start_hook.hpp"

#include <thread>

namespace zel::os {

void hide_menu_bar_after_start(platform::Window& window) {
  std::thread([&window] { window.post([&window] { window.set_menu_bar_visible(false); }); }).detach();
}

}  // namespace zel::os
