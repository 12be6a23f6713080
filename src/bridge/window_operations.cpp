#include "bridge/window_operations.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <regex>

namespace zel::bridge {
namespace {

using Operation = std::function<OperationResult(platform::Window&, const json&)>;

json monitor_record(const platform::Monitor& monitor) {
  return {{"name", monitor.name ? json(*monitor.name) : json(nullptr)},
          {"position", {{"x", monitor.x}, {"y", monitor.y}}},
          {"size", {{"width", monitor.width}, {"height", monitor.height}}},
          {"scaleFactor", monitor.scale_factor}};
}

Operation with_flag(void (platform::Window::*set)(bool)) {
  return [set](platform::Window& window, const json& args) -> OperationResult {
    const auto value = bool_argument(args, "value");
    if (!value) return std::unexpected(value.error());
    (window.*set)(*value);
    return nullptr;
  };
}

// Window coordinates stay far inside int, whatever number the page sends.
int to_pixels(double value) {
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

OperationResult open_url(platform::Window& window, const json& args) {
  const auto url = string_argument(args, "url");
  if (!url) return std::unexpected(url.error());
  if (!is_openable_link(*url)) return std::unexpected("url not allowed: " + *url);
  window.open_external(*url);
  return nullptr;
}

const std::map<std::string, Operation, std::less<>>& operations() {
  static const std::map<std::string, Operation, std::less<>> table{
      {"is-full-screen", [](platform::Window& w, const json&) -> OperationResult { return w.is_full_screen(); }},
      {"set-full-screen", with_flag(&platform::Window::set_full_screen)},
      {"set-decorations", with_flag(&platform::Window::set_decorations)},
      {"set-resizable", with_flag(&platform::Window::set_resizable)},
      {"set-size", with_pair(&platform::Window::set_size, "width", "height")},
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
  if (it == operations().end()) return std::unexpected("operation " + std::string(operation) + " not found");
  return it->second(window, args);
}

bool is_openable_link(const std::string& url) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(url, pattern);
}

}  // namespace zel::bridge
