#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/descriptor.hpp"

namespace zel::serial {

using Bytes = std::vector<std::uint8_t>;

/// @brief What an open line reports, on the line's own thread.
struct LineEvents {
  std::function<void(Bytes)> received;
  /// @brief The line failed or hung up (an adapter unplugged, the other end of a pseudo-terminal
  /// closed): `code` is the errno of the failure, EIO for a hang-up. Never called for a line that its
  /// owner closes.
  std::function<void(int code, std::string reason)> ended;
};

/// @brief Called once for each write, on any thread: when all its bytes went out, or with the reason
/// they did not.
using WriteDone = std::function<void(std::expected<void, std::string>)>;

/// @brief An open serial line served by a thread of its own, so that neither reading nor writing
/// ever waits on the caller's thread. Writes go out whole and in order.
class SerialLine {
 public:
  /// @brief Serves `line`, which must be non-blocking. Fails, with the system's reason, when the
  /// descriptor that wakes the line's thread cannot be made (none left): closing could not stop it;
  /// or when the system starts no thread for it.
  [[nodiscard]] static std::expected<std::unique_ptr<SerialLine>, std::string> open(files::Descriptor line,
                                                                                    LineEvents events);
  /// @brief Closes the line; writes still waiting fail.
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  /// @brief `done` may run before this returns, when the line took every byte at once.
  void write(Bytes bytes, WriteDone done);

 private:
  struct PendingWrite {
    Bytes bytes;
    std::size_t written = 0;
    WriteDone done;
  };

  SerialLine(files::Descriptor line, files::Descriptor wake, LineEvents events);

  void serve(std::stop_token stop);
  /// @brief Writes what the line takes at once, from the caller's thread; the count written.
  std::size_t write_now(const Bytes& bytes);
  /// @brief Writes what the line takes now; false when the line failed.
  bool write_pending();
  bool read_available();
  void end(int code, std::string reason);
  void fail_pending(const std::string& reason);
  void wake() const;

  files::Descriptor line_;
  files::Descriptor wake_;
  LineEvents events_;
  std::mutex mutex_;
  std::deque<PendingWrite> pending_;
  std::string ended_reason_;  // set once the line failed
  std::jthread thread_;       // last: it ends before the members it uses
};

}  // namespace zel::serial
