#pragma once

#include <cstdint>
#include <optional>

namespace zel::os {

/// @brief A reading of the desktop's millisecond tick counter and of its value at the last keyboard
/// or mouse input. Both wrap at 2^32, about every 49.7 days.
struct InputClock {
  std::uint32_t now_ms = 0;
  std::uint32_t last_input_ms = 0;
};

/// @brief Whole seconds since the last input; right across a wrap of the counter in between.
[[nodiscard]] constexpr std::uint32_t idle_seconds(InputClock clock) {
  return static_cast<std::uint32_t>(clock.now_ms - clock.last_input_ms) / 1000;
}

/// @brief Reads the clock from the X server's screen-saver extension; nothing when it cannot.
[[nodiscard]] std::optional<InputClock> read_input_clock();

}  // namespace zel::os
