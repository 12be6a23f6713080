#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/archive_operations.hpp"
#include "bridge/file_operations.hpp"
#include "bridge/protocol.hpp"
#include "bridge/serial_operations.hpp"
#include "bridge/worker_pool.hpp"
#include "platform/window.hpp"

namespace zel::bridge {

/// @brief Runs a command of the program by name, on the event loop thread.
using CommandHandler = std::function<OperationResult(std::string_view name, const json& args)>;

/// @brief The shell's side of the bridge: answers the page's requests and sends it events.
/// Call from the event loop thread; file and archive work and the opening of serial ports run on
/// worker threads and are answered through the loop.
class Bridge {
 public:
  Bridge(FileOperations files, CommandHandler commands, unsigned worker_threads = 4);

  void handle(platform::Window& window, std::string_view message);
  /// @brief A new page replaced the old one: what the old page held open is closed.
  void page_loaded();

 private:
  void run_on_worker(platform::Window& window, Request request);

  FileOperations files_;
  ArchiveOperations archives_;
  CommandHandler commands_;
  SerialOperations serial_;
  WorkerPool workers_;  // last: its threads end before the members they use
};

/// @brief Sends the shell event `event` to every listener the page registered for it.
void emit(platform::Window& window, std::string_view event, const json& payload);

/// @brief Tells the page that files were dropped on the window: "zel:drop" with {"paths": [...]}.
void emit_file_drop(platform::Window& window, const std::vector<std::string>& paths);

}  // namespace zel::bridge
