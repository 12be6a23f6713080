/*
 * Runs the serial requests. Opening checks the arguments on the event loop, opens the terminal
 * through a submitted job off the loop, and then posts back to register the line under a fresh
 * number. Write and close work on the map of open ports directly. Ports sits behind a shared_ptr,
 * so posted callbacks hold weak references and do nothing once the object is gone. A page counter
 * lets an opening that a previous page asked for be refused instead of registered.
 */
#include "bridge/serial_operations.hpp"

#include <cmath>

#include "common/base64.hpp"
#include "serial/terminal.hpp"

namespace zel::bridge {
namespace {

using PortNumber = std::int64_t;

void answer(platform::Window& window, const json& id, const OperationResult& result) {
  window.send_to_page(reply_message(id, result));
}

std::expected<PortNumber, std::string> port_argument(const json& args) {
  const auto number = number_argument(args, "port");
  if (!number) return std::unexpected(number.error());
  // Port numbers come in as doubles. Fractions and magnitudes above 1e15, such as 2.5 or 1e20, are
  // rejected, so the cast to int64 stays in range.
  if (std::trunc(*number) != *number || std::abs(*number) > 1e15) {
    return std::unexpected(std::string("argument `port` must be a whole number"));
  }
  return static_cast<PortNumber>(*number);
}

}  // namespace

SerialOperations::SerialOperations(Submit submit) : submit_(std::move(submit)) {}

bool SerialOperations::handles(std::string_view operation) {
  return operation == "serial-open" || operation == "serial-write" || operation == "serial-close";
}

void SerialOperations::run(platform::Window& window, const Request& request) {
  if (request.operation == "serial-open") return open(window, request);
  if (request.operation == "serial-write") return write(window, request);
  close(window, request);
}

void SerialOperations::close_all() {
  // Bumping page makes any pending opening fail its page check. Clearing the map drops each line,
  // and a later ended callback then finds nothing to erase, so no serial-close is sent.
  ++ports_->page;
  ports_->open.clear();
}

void SerialOperations::open(platform::Window& window, const Request& request) {
  const auto path = string_argument(request.args, "path");
  if (!path) return answer(window, request.id, std::unexpected(path.error()));
  const auto baud_rate = number_argument(request.args, "baudRate");
  if (!baud_rate) return answer(window, request.id, std::unexpected(baud_rate.error()));

  // The job captures the page count of the moment and a weak pointer, but holds the window by
  // reference, so the window must outlive the job and everything it posts.
  submit_([&window, weak_ports = std::weak_ptr(ports_), page = ports_->page, id = request.id, path = *path,
           baud_rate = *baud_rate] {
    // The result lives in a shared_ptr so that the posted lambda stays copyable for std::function
    // while it carries the descriptor.
    auto opened = std::make_shared<std::expected<files::Descriptor, std::string>>(serial::open_terminal(path, baud_rate));
    window.post([&window, weak_ports, page, id, opened] {
      const auto ports = weak_ports.lock();
      // If SerialOperations was destroyed meanwhile, no reply is sent at all.
      if (!ports) return;
      if (!*opened) return answer(window, id, std::unexpected(opened->error()));
      // A failed open is reported before the page check; a successful opening from a page that was
      // left is answered with an error and never registered.
      if (ports->page != page) return answer(window, id, std::unexpected(std::string("the page that asked was left")));
      // The number is read now but only advanced once the line opens, so a failed SerialLine::open
      // leaves the number for the next opening.
      const PortNumber number = ports->next_number;
      serial::LineEvents events{
          .received = [&window, number](serial::Bytes bytes) {
            // Bytes are base64-encoded where they arrive, then sent from the event loop.
            window.post([&window, number, data = to_base64(bytes)] {
              window.send_to_page(event_message("serial-data", {{"port", number}, {"data", data}}));
            });
          },
          .ended = [&window, weak_ports, number](int code, std::string reason) {
            window.post([&window, weak_ports, number, code, reason] {
              const auto ports = weak_ports.lock();
              // Erase returning 0 means the port was already closed by request or by close_all, so
              // no second serial-close goes out.
              if (!ports || ports->open.erase(number) == 0) return;
              window.send_to_page(
                  event_message("serial-close", {{"port", number}, {"code", code}, {"reason", reason}}));
            });
          },
      };
      auto line = serial::SerialLine::open(std::move(**opened), std::move(events));
      if (!line) return answer(window, id, std::unexpected(line.error()));
      ++ports->next_number;
      ports->open.emplace(number, std::move(*line));
      answer(window, id, number);
    });
  });
}

void SerialOperations::write(platform::Window& window, const Request& request) {
  const auto number = port_argument(request.args);
  if (!number) return answer(window, request.id, std::unexpected(number.error()));
  const auto data = string_argument(request.args, "data");
  if (!data) return answer(window, request.id, std::unexpected(data.error()));
  auto bytes = from_base64(*data);
  if (!bytes) return answer(window, request.id, std::unexpected(std::string("argument `data` must be base64 text")));
  const auto port = ports_->open.find(*number);
  if (port == ports_->open.end()) {
    return answer(window, request.id, std::unexpected("serial port " + std::to_string(*number) + " is not open"));
  }
  // The reply waits for the write's completion callback, which posts it back to the loop.
  port->second->write(std::move(*bytes), [&window, id = request.id](std::expected<void, std::string> written) {
    window.post([&window, id, written] {
      answer(window, id, written ? OperationResult(nullptr) : std::unexpected(written.error()));
    });
  });
}

void SerialOperations::close(platform::Window& window, const Request& request) {
  const auto number = port_argument(request.args);
  if (!number) return answer(window, request.id, std::unexpected(number.error()));
  // An unknown or already closed port still gets a null answer; the event follows the reply, and
  // only when a port was actually removed.
  const bool was_open = ports_->open.erase(*number) > 0;
  answer(window, request.id, nullptr);
  if (was_open) {
    window.send_to_page(event_message("serial-close", {{"port", *number}, {"code", 0}, {"reason", "closed on request"}}));
  }
}

}  // namespace zel::bridge
