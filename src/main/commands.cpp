#include "main/commands.hpp"

#include "os/idle_time.hpp"

namespace zel {

bridge::OperationResult run_command(std::string_view name, const bridge::json&) {
  if (name != "get_idle_time") return std::unexpected("command " + std::string(name) + " not found");
  // Without a reading the desktop counts as just used, so no screensaver starts on a guess.
  const auto clock = os::read_input_clock();
  return clock ? os::idle_seconds(*clock) : 0u;
}

}  // namespace zel
