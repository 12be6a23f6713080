/*
 * Maps window operation names to handlers in one static table, built on first use. Each handler
 * reads typed arguments, calls the platform window, and returns null or a value. Helper functions
 * build handlers for boolean setters and for setters that take two numbers, turning page numbers
 * into clamped whole pixels. set-size is also fitted to the box around the monitors, and open-url
 * passes on only links that check_openable_link accepts.
 */
#include "bridge/window_operations.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>

#include "bridge/openable_link.hpp"

namespace zel::bridge {
namespace {

using Operation = std::function<OperationResult(platform::Window&, const json&)>;

json monitor_record(const platform::Monitor& monitor) {
  // A monitor without a name is reported with the name null.
  return {{"name", monitor.name ? json(*monitor.name) : json(nullptr)},
          {"position", {{"x", monitor.x}, {"y", monitor.y}}},
          {"size", {{"width", monitor.width}, {"height", monitor.height}}},
          {"scaleFactor", monitor.scale_factor}};
}

Operation with_flag(void (platform::Window::*set)(bool)) {
  // set is a pointer to a member function of the window, such as set_full_screen, and is applied
  // through .* on the given window.
  return [set](platform::Window& window, const json& args) -> OperationResult {
    const auto value = bool_argument(args, "value");
    if (!value) return std::unexpected(value.error());
    (window.*set)(*value);
    return nullptr;
  };
}

// Window coordinates stay far inside int, whatever number the page sends.
int to_pixels(double value) {
  // The limit is 2^20 = 1048576. So 1e12 becomes 1048576, NaN and the infinities become 0, and 2.5
  // rounds away from zero to 3.
  constexpr double limit = 1 << 20;
  return std::isfinite(value) ? static_cast<int>(std::lround(std::clamp(value, -limit, limit))) : 0;
}

Operation with_pair(void (platform::Window::*set)(int, int), const char* first, const char* second) {
  return [=](platform::Window& window, const json& args) -> OperationResult {
    const auto a = number_argument(args, first);
    if (!a) return std::unexpected(a.error());
    const auto b = number_argument(args, second);
    if (!b) return std::unexpected(b.error());
    (window.*set)(to_pixels(*a), to_pixels(*b));
    return nullptr;
  };
}

// The web process dies backing a window larger than the screen can hold, so the page's size is kept
// within the box around all monitors (a spanned window covers all of them).
std::pair<int, int> fitting_size(const platform::Window& window, int width, int height) {
  // Sizes below 1, including the 0 that a non-finite number becomes, are raised to 1.
  width = std::max(width, 1);
  height = std::max(height, 1);
  const auto monitors = window.monitors();
  // Without monitor data, the size passes through with only the floor of 1 applied.
  if (monitors.empty()) return {width, height};
  // The edges start at the opposite extremes, so the first monitor sets all four; monitors at x 0
  // with width 1920 and at x 1920 with width 1280 give a box 3200 wide.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto& monitor : monitors) {
    left = std::min(left, monitor.x);
    top = std::min(top, monitor.y);
    right = std::max(right, monitor.x + monitor.width);
    bottom = std::max(bottom, monitor.y + monitor.height);
  }
  // The box is divided by a scale of at least 1, so a 3200-wide box at scale 2 allows widths up to
  // 1600.
  const double scale = std::max(window.scale_factor(), 1.0);
  return {std::clamp(width, 1, static_cast<int>((right - left) / scale)),
          std::clamp(height, 1, static_cast<int>((bottom - top) / scale))};
}

OperationResult set_size(platform::Window& window, const json& args) {
  const auto width = number_argument(args, "width");
  if (!width) return std::unexpected(width.error());
  const auto height = number_argument(args, "height");
  if (!height) return std::unexpected(height.error());
  const auto [fitting_width, fitting_height] = fitting_size(window, to_pixels(*width), to_pixels(*height));
  window.set_size(fitting_width, fitting_height);
  return nullptr;
}

OperationResult open_url(platform::Window& window, const json& args) {
  const auto url = string_argument(args, "url");
  if (!url) return std::unexpected(url.error());
  if (const auto checked = check_openable_link(*url); !checked) return std::unexpected(checked.error());
  window.open_external(*url);
  return nullptr;
}

// The function-local static is built once, on the first call, and C++ makes that initialisation
// thread-safe; std::less<> lets a string_view be looked up without building a string.
const std::map<std::string, Operation, std::less<>>& operations() {
  static const std::map<std::string, Operation, std::less<>> table{
      {"is-full-screen", [](platform::Window& w, const json&) -> OperationResult { return w.is_full_screen(); }},
      {"set-full-screen", with_flag(&platform::Window::set_full_screen)},
      {"set-decorations", with_flag(&platform::Window::set_decorations)},
      {"set-resizable", with_flag(&platform::Window::set_resizable)},
      {"set-size", set_size},
      {"set-position", with_pair(&platform::Window::set_position, "x", "y")},
      {"center", [](platform::Window& w, const json&) -> OperationResult { w.center(); return nullptr; }},
      {"scale-factor", [](platform::Window& w, const json&) -> OperationResult { return w.scale_factor(); }},
      {"available-monitors",
       [](platform::Window& w, const json&) -> OperationResult {
         json list = json::array();
         for (const auto& monitor : w.monitors()) list.push_back(monitor_record(monitor));
         return list;
       }},
      {"open-url", open_url},
  };
  return table;
}

}  // namespace

bool is_window_operation(std::string_view operation) { return operations().contains(operation); }

OperationResult run_window_operation(platform::Window& window, std::string_view operation, const json& args) {
  const auto it = operations().find(operation);
  // An unknown name gives an error result instead of throwing.
  if (it == operations().end()) return std::unexpected("operation " + std::string(operation) + " not found");
  return it->second(window, args);
}

}  // namespace zel::bridge
