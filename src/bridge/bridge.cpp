/*
 * Routes each message from the page to the code that answers it. A request that cannot be parsed
 * is answered with an error when its id is readable, and is only logged otherwise. File and
 * archive operations go to the worker pool, and their replies are posted back to the window's
 * loop. Serial operations go to SerialOperations. Commands and window operations are answered at
 * once on the calling thread.
 */
#include "bridge/bridge.hpp"

#include <iostream>

#include "bridge/window_operations.hpp"

namespace zel::bridge {
namespace {

OperationResult run_command(const CommandHandler& commands, const json& args) {
  const auto name = string_argument(args, "name");
  if (!name) return std::unexpected(name.error());
  const auto it = args.find("args");
  // A missing "args" member passes an empty object to the handler.
  return commands(*name, it == args.end() ? json::object() : *it);
}

}  // namespace

// Members are built in declaration order. archives_ takes files_.scope() because files_ comes
// first. serial_ gets a lambda that submits to workers_, which is built after it, so that lambda
// must not run during construction.
Bridge::Bridge(FileOperations files, CommandHandler commands, unsigned worker_threads)
    : files_(std::move(files)), archives_(files_.scope()), commands_(std::move(commands)),
      serial_([this](std::function<void()> job) { workers_.submit(std::move(job)); }),
      workers_(worker_threads) {}

void Bridge::handle(platform::Window& window, std::string_view message) {
  auto request = parse_request(message);
  if (!request) {
    const Refusal& refusal = request.error();
    if (refusal.id) return window.send_to_page(reply_message(*refusal.id, std::unexpected(refusal.reason)));
    // Without an id there is nothing to address a reply to, so the message is only logged.
    std::cerr << "zel-container: dropped a bridge message without a readable request id (" << refusal.reason << ")\n";
    return;
  }
  const auto answer = [&](const OperationResult& result) { window.send_to_page(reply_message(request->id, result)); };
  const std::string& operation = request->operation;
  if (FileOperations::handles(operation) || ArchiveOperations::handles(operation)) {
    // The request is moved into the job here, so `answer`, which refers to it, is used only on the
    // other branches.
    return run_on_worker(window, std::move(*request));
  }
  if (SerialOperations::handles(operation)) return serial_.run(window, *request);
  if (operation == "run-command") return answer(run_command(commands_, request->args));
  if (is_window_operation(operation)) return answer(run_window_operation(window, operation, request->args));
  answer(std::unexpected("operation " + operation + " not found"));
}

void Bridge::page_loaded() { serial_.close_all(); }

void Bridge::run_on_worker(platform::Window& window, Request request) {
  workers_.submit([this, &window, request = std::move(request)] {
    const auto& [id, operation, args] = request;
    const bool archive_work = ArchiveOperations::handles(operation);
    std::string reply = reply_message(id, archive_work ? archives_.run(operation, args) : files_.run(operation, args));
    // The reply is built on the worker but posted back, so send_to_page runs on the event loop
    // thread.
    window.post([&window, reply = std::move(reply)] { window.send_to_page(reply); });
  });
}

void emit(platform::Window& window, std::string_view event, const json& payload) {
  window.send_to_page(event_message(event, payload));
}

void emit_file_drop(platform::Window& window, const std::vector<std::string>& paths) {
  emit(window, "zel:drop", {{"paths", paths}});
}

}  // namespace zel::bridge
