/*
 * Reads the X server's idle time through the screen-saver extension and turns it into two 32-bit
 * millisecond ticks, now and the last input, which idle_seconds subtracts.
 */
#include "os/idle_time.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <memory>

namespace zel::os {
namespace {

std::uint32_t tick_count_ms() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Cutting to 32 bits makes this counter wrap like the InputClock values, which the subtraction
  // allows for.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// A connection of our own, opened once, so that this reading needs nothing of the window toolkit.
Display* display() {
  // Opened on first use and closed at exit. A failed open stays null, so every later reading
  // returns nothing.
  static const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
  return connection.get();
}

}  // namespace

std::optional<InputClock> read_input_clock() {
  Display* connection = display();
  int event_base = 0, error_base = 0;
  if (!connection || !XScreenSaverQueryExtension(connection, &event_base, &error_base)) return std::nullopt;
  const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
  if (!info || !XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info.get())) return std::nullopt;
  const std::uint32_t now = tick_count_ms();
  // The last input is now minus the idle time: now 1000 with idle 3000 gives 4294965296, and
  // idle_seconds still yields 3.
  return InputClock{now, static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(info->idle))};
}

}  // namespace zel::os
