#pragma once

#include <string_view>

#include "bridge/protocol.hpp"
#include "platform/window.hpp"

namespace zel::bridge {

/// @brief The window family of the bridge; runs on the event loop thread.
[[nodiscard]] bool is_window_operation(std::string_view operation);
[[nodiscard]] OperationResult run_window_operation(platform::Window& window, std::string_view operation,
                                                   const json& args);

}  // namespace zel::bridge
