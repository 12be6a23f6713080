/*
 * SerialLine serves a line on one thread that polls both the line and an eventfd; write and the
 * destructor use the eventfd to interrupt the otherwise unbounded poll. A write goes out at once
 * from the caller when nothing is queued. Any remainder waits in pending_ under mutex_, and the
 * thread finishes it when the line reports POLLOUT. Incoming bytes are drained in chunks and
 * passed to events_.received. On failure the reason is stored, ended is reported and every queued
 * write fails; later writes then fail at once with that reason.
 */
#include "serial/serial_line.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zel::serial {
namespace {

constexpr std::size_t read_chunk = 4096;

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

std::expected<std::unique_ptr<SerialLine>, std::string> SerialLine::open(files::Descriptor line, LineEvents events) {
  // The counter only has to become nonzero; the thread reads it back to zero, so several wakes
  // fold into one.
  files::Descriptor wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake) return std::unexpected(std::string("cannot watch the serial line: ") + std::strerror(errno));
  try {
    // The constructor starts the thread; std::jthread throws std::system_error when no thread can
    // be started.
    return std::unique_ptr<SerialLine>(new SerialLine(std::move(line), std::move(wake), std::move(events)));
  } catch (const std::system_error& error) {
    return std::unexpected(std::string("cannot start the serial line's thread: ") + error.what());
  }
}

SerialLine::SerialLine(files::Descriptor line, files::Descriptor wake, LineEvents events)
    : line_(std::move(line)),
      wake_(std::move(wake)),
      events_(std::move(events)),
      thread_([this](std::stop_token stop) { serve(stop); }) {}

SerialLine::~SerialLine() {
  // The stop is requested before the wake, so the woken loop sees it and returns. After the join
  // the thread can no longer touch pending_ or the line.
  thread_.request_stop();
  wake();
  thread_.join();
  fail_pending("the serial port was closed");
  // Output not yet sent is dropped, so that closing does not wait for a slow line to drain it.
  tcflush(line_.get(), TCOFLUSH);
}

void SerialLine::write(Bytes bytes, WriteDone done) {
  std::unique_lock lock(mutex_);
  if (!ended_reason_.empty()) {
    lock.unlock();
    // The stored reason is reported at once on the caller's thread, outside the lock, so `done`
    // may call write again.
    return done(std::unexpected(ended_reason_));
  }
  // With nothing queued the bytes go out from here, sparing a request the hand-over to the line's thread.
  const std::size_t written = pending_.empty() ? write_now(bytes) : 0;
  // An empty write completes here, since 0 bytes written equals its size.
  if (written == bytes.size()) {
    lock.unlock();
    return done({});
  }
  // A partly sent write keeps its progress: 10 bytes with 4 accepted are queued with written = 4.
  pending_.push_back({std::move(bytes), written, std::move(done)});
  lock.unlock();
  // The wake makes the thread poll again, this time for POLLOUT.
  wake();
}

std::size_t SerialLine::write_now(const Bytes& bytes) {
  const ssize_t count = ::write(line_.get(), bytes.data(), bytes.size());
  // A failed write is tried again by the line's thread, which ends the line with its error.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void SerialLine::wake() const {
  const std::uint64_t one = 1;
  // The result is ignored: when the eventfd counter cannot take more, it is already nonzero and
  // the thread will wake.
  [[maybe_unused]] const auto ignored = ::write(wake_.get(), &one, sizeof one);
}

void SerialLine::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    bool writing;
    {
      std::lock_guard lock(mutex_);
      // POLLOUT is watched only while writes are queued; otherwise poll would return at once
      // whenever the line can take output.
      writing = !pending_.empty();
    }
    pollfd watched[] = {{line_.get(), static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0},
                        {wake_.get(), POLLIN, 0}};
    // With no timeout the thread sleeps until the line or the eventfd has something to report.
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return end(errno, std::string("cannot watch the serial port: ") + std::strerror(errno));
    }
    if (watched[1].revents & POLLIN) {
      std::uint64_t count;
      // Draining the eventfd resets it, so the next poll blocks again.
      [[maybe_unused]] const auto ignored = ::read(wake_.get(), &count, sizeof count);
    }
    // Checked right after waking, so a closing owner stops the loop before the line is touched
    // again.
    if (stop.stop_requested()) return;
    const short seen = watched[0].revents;
    if ((seen & POLLIN) && !read_available()) return;
    if ((seen & POLLOUT) && !write_pending()) return;
    // Bytes still buffered at a hang-up come with POLLIN and were read above.
    if (seen & (POLLHUP | POLLERR | POLLNVAL)) return end(EIO, "the serial line hung up");
  }
}

bool SerialLine::read_available() {
  for (;;) {
    // Each chunk is a fresh vector handed over by move; the loop keeps reading until the line
    // would block.
    Bytes chunk(read_chunk);
    const ssize_t count = ::read(line_.get(), chunk.data(), chunk.size());
    if (count > 0) {
      chunk.resize(static_cast<std::size_t>(count));
      events_.received(std::move(chunk));
      continue;
    }
    // would_block also covers EINTR, so an interrupted read ends this drain and the next poll
    // reports the remaining bytes.
    if (count < 0 && would_block(errno)) return true;
    // A zero-length read from the line is taken as a hang-up.
    if (count == 0) {
      end(EIO, "the serial line hung up");
    } else {
      const int error = errno;
      end(error, error == EIO ? "the serial line hung up" : std::string("cannot read the serial port: ") + std::strerror(error));
    }
    return false;
  }
}

bool SerialLine::write_pending() {
  std::unique_lock lock(mutex_);
  while (!pending_.empty()) {
    PendingWrite& next = pending_.front();
    if (next.written < next.bytes.size()) {
      const ssize_t count = ::write(line_.get(), next.bytes.data() + next.written, next.bytes.size() - next.written);
      // A write that would block stays at the front of the queue with its progress kept.
      if (count < 0 && would_block(errno)) return true;
      if (count < 0) {
        const int error = errno;
        // The lock is released first, because end and fail_pending take mutex_ themselves.
        lock.unlock();
        end(error, std::string("cannot write to the serial port: ") + std::strerror(error));
        return false;
      }
      next.written += static_cast<std::size_t>(count);
      if (next.written < next.bytes.size()) continue;
    }
    WriteDone done = std::move(next.done);
    pending_.pop_front();
    // `done` runs without the lock so that it may call write; `next` is not used after the pop.
    lock.unlock();
    done({});
    lock.lock();
  }
  return true;
}

void SerialLine::end(int code, std::string reason) {
  {
    std::lock_guard lock(mutex_);
    // The reason is stored before the callbacks run, so a write arriving meanwhile fails at once
    // instead of queueing for a thread that has stopped serving.
    ended_reason_ = reason;
  }
  events_.ended(code, reason);
  fail_pending(reason);
}

void SerialLine::fail_pending(const std::string& reason) {
  std::deque<PendingWrite> failed;
  {
    std::lock_guard lock(mutex_);
    // The queue is swapped out under the lock, and its callbacks run outside it.
    failed.swap(pending_);
  }
  for (auto& write : failed) write.done(std::unexpected(reason));
}

}  // namespace zel::serial
