#pragma once

#include <string_view>

#include "bridge/protocol.hpp"

namespace zel {

/// @brief The program's own commands, reached through the bridge's run-command.
[[nodiscard]] bridge::OperationResult run_command(std::string_view name, const bridge::json& args);

}  // namespace zel
