#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "bridge/protocol.hpp"
#include "platform/window.hpp"
#include "serial/serial_line.hpp"

namespace zel::bridge {

/// @brief The serial family of the bridge, on the event loop thread:
/// "serial-open" {path, baudRate} → the port's number; "serial-write" {port, data (base64)} → null
/// once every byte went out; "serial-close" {port} → null.
/// Events: "serial-data" {port, data (base64)}; "serial-close" {port, code, reason}, code 0 when
/// the page closed the port, else the errno of the failure (EIO when the line hung up).
class SerialOperations {
 public:
  using Submit = std::function<void(std::function<void()> job)>;

  /// @brief `submit` runs a job off the event loop; openings run there.
  explicit SerialOperations(Submit submit);

  [[nodiscard]] static bool handles(std::string_view operation);
  /// @brief Answers the request now or later, through the event loop.
  void run(platform::Window& window, const Request& request);
  /// @brief Closes every port, without events: the page that opened them is gone.
  void close_all();

 private:
  struct Ports {
    std::map<std::int64_t, std::unique_ptr<serial::SerialLine>> open;
    std::int64_t next_number = 1;
    unsigned page = 0;  // counts page loads, so that an opening the old page asked for is dropped
  };

  void open(platform::Window& window, const Request& request);
  void write(platform::Window& window, const Request& request);
  void close(platform::Window& window, const Request& request);

  std::shared_ptr<Ports> ports_ = std::make_shared<Ports>();
  Submit submit_;
};

}  // namespace zel::bridge
