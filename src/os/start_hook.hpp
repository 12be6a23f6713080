#pragma once

#include "platform/window.hpp"

namespace zel::os {

/// @brief Hides the menu bar once the event loop runs: a short-lived thread posts the request, so
/// it waits its turn behind start-up rather than running inside it.
void hide_menu_bar_after_start(platform::Window& window);

}  // namespace zel::os
