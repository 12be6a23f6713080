/*
 * Tests SerialOperations against a pseudo-terminal: the fixture passes the slave's path to
 * serial-open and plays the far end through the master. Requests go through operations_ with an
 * executor that runs each job at once. Answers and events reach the FakeWindow as posted tasks,
 * which wait_for runs and scans until the wanted message appears. The tests cover data in both
 * directions, large writes, hang-ups, bad arguments, close_all and the descriptor limit.
 */
#include "bridge/serial_operations.hpp"

#include <poll.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.hpp"
#include "fake_window.hpp"

namespace zel::bridge {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Takes every descriptor left below a lowered limit, as a program at its limit would have; gives them
// back and restores the limit when it goes.
class FullDescriptorTable {
 public:
  FullDescriptorTable() {
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0);
    rlimit lowered = saved_;
    // The soft limit drops to at most 256 so the table fills quickly, and room for that many
    // descriptors is reserved before filling so the vector does not reallocate while descriptors
    // run out.
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    held_.reserve(lowered.rlim_cur);
    // Opens /dev/null until open fails; the check below expects EMFILE, meaning the table is
    // really full.
    for (files::Descriptor fd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); fd;
         fd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC))) {
      held_.push_back(std::move(fd));
    }
    EXPECT_EQ(errno, EMFILE);
  }
  ~FullDescriptorTable() {
    held_.clear();
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  FullDescriptorTable(const FullDescriptorTable&) = delete;
  FullDescriptorTable& operator=(const FullDescriptorTable&) = delete;

 private:
  rlimit saved_{};
  std::vector<files::Descriptor> held_;
};

class SerialOperationsTest : public ::testing::Test {
 protected:
  SerialOperationsTest() {
    int master = -1, slave = -1;
    char name[256] = {};
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    master_.reset(master);
    ::close(slave);  // the line under test holds the only slave descriptor, so closing the master hangs it up
    slave_path_ = name;
  }

  void request(const std::string& operation, const json& args) {
    // Each request takes the next id, and reply() then waits for the answer carrying that id.
    operations_.run(window_, {.id = ++last_id_, .operation = operation, .args = args});
  }

  // Runs the event loop's posted tasks until the page got a message that `wanted` accepts.
  json wait_for(const std::function<bool(const json&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      // seen_ carries over between calls, so each message is matched at most once and a later wait
      // starts after the last match. The explicit increment is needed because returning skips the
      // loop's own increment.
      for (; seen_ < window_.sent.size(); ++seen_) {
        const json message = json::parse(window_.sent[seen_]);
        if (wanted(message)) {
          ++seen_;
          return message;
        }
      }
      // Waits up to 100ms for a post and runs what was posted, for up to five seconds in all;
      // after that the test fails and an empty JSON value is returned.
      if (window_.wait_for_posts(1, 100ms)) window_.run_posted();
    }
    ADD_FAILURE() << "no such message arrived";
    return json();
  }

  json reply() {
    // The id is captured when reply is called, so it matches the most recent request.
    return wait_for([id = last_id_](const json& m) { return m["kind"] == "reply" && m["id"] == id; });
  }

  json event(const std::string& name) {
    return wait_for([name](const json& m) { return m["kind"] == "event" && m["event"] == name; });
  }

  json open_port() {
    request("serial-open", {{"path", slave_path_}, {"baudRate", 115200}});
    const json answer = reply();
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    return answer["value"];
  }

  std::string read_master(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      pollfd readable{master_.get(), POLLIN, 0};
      // Stops early if nothing arrives for five seconds or the read fails, so the caller gets
      // fewer bytes instead of hanging.
      if (poll(&readable, 1, 5000) <= 0) break;
      char chunk[4096];
      const ssize_t got = ::read(master_.get(), chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  files::Descriptor master_;
  std::string slave_path_;
  zel::testing::FakeWindow window_;
  // The executor runs each job on the calling thread, so a request's job runs inside request() and
  // only what it posts waits for the loop.
  SerialOperations operations_{[](std::function<void()> job) { job(); }};
  int last_id_ = 0;
  std::size_t seen_ = 0;
};

TEST_F(SerialOperationsTest, CarriesBytesBothWaysAndClosesOnRequestWithCodeZero) {
  const json port = open_port();
  ASSERT_TRUE(port.is_number_integer());

  // Bytes from the far end, zero bytes included, must arrive as a serial-data event carrying the
  // port and the base64 of exactly those bytes.
  ASSERT_EQ(::write(master_.get(), "\x01\x03\x00\xff", 4), 4);
  const json data = event("serial-data");
  EXPECT_EQ(data["payload"], (json{{"port", port}, {"data", to_base64(std::vector<std::uint8_t>{1, 3, 0, 0xff})}}));

  request("serial-write", {{"port", port}, {"data", "AQMAAAAHxAg="}});
  EXPECT_EQ(reply()["ok"], true);
  EXPECT_EQ(read_master(8), std::string("\x01\x03\x00\x00\x00\x07\xc4\x08", 8));

  // Closing on request answers null and raises a serial-close event with code 0; after that,
  // writes to the port number are refused.
  request("serial-close", {{"port", port}});
  EXPECT_EQ(reply()["value"], nullptr);
  EXPECT_EQ(event("serial-close")["payload"], (json{{"port", port}, {"code", 0}, {"reason", "closed on request"}}));
  request("serial-write", {{"port", port}, {"data", "AA=="}});
  EXPECT_THAT(reply()["error"].get<std::string>(), HasSubstr("is not open"));
}

// A pseudo-terminal takes a few kilobytes at a time: the rest goes out as the other end reads.
TEST_F(SerialOperationsTest, AnswersALargeWriteOnceEveryByteWentOut) {
  const json port = open_port();
  std::vector<std::uint8_t> bytes(256 * 1024);
  // Multiplying by 7 and truncating to a byte gives a varied pattern, so a lost or reordered chunk
  // shows up in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  request("serial-write", {{"port", port}, {"data", to_base64(bytes)}});
  // Running the posted tasks once, before the master has read anything, must not produce the
  // reply, because the pseudo-terminal cannot take all 256 KiB at once.
  window_.run_posted();
  EXPECT_TRUE(std::none_of(window_.sent.begin(), window_.sent.end(),
                           [this](const std::string& m) { return json::parse(m)["id"] == last_id_; }))
      << "answered before the other end read the bytes";
  const std::string received = read_master(bytes.size());
  EXPECT_EQ(received, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(reply()["ok"], true);
}

TEST_F(SerialOperationsTest, ReportsALineThatHungUpWithANonZeroCode) {
  const json port = open_port();
  // Closing the only master hangs the line up. The port must report this on its own, with a
  // nonzero code and a reason naming the hang-up.
  master_.reset();
  const json closed = event("serial-close")["payload"];
  EXPECT_EQ(closed["port"], port);
  EXPECT_NE(closed["code"], 0);
  EXPECT_THAT(closed["reason"].get<std::string>(), HasSubstr("hung up"));
  request("serial-write", {{"port", port}, {"data", "AA=="}});
  EXPECT_EQ(reply()["ok"], false);
}

TEST_F(SerialOperationsTest, RefusesBadArgumentsWithAClearMessage) {
  const json port = open_port();
  // Each row holds the operation, its arguments and a substring of the expected error. The port
  // from open_port stays open, so only the argument under test is wrong.
  const std::tuple<std::string, json, std::string> cases[] = {
      {"serial-open", {{"baudRate", 9600}}, "argument `path` must be a string"},
      {"serial-open", {{"path", slave_path_}, {"baudRate", "9600"}}, "argument `baudRate` must be a number"},
      {"serial-open", {{"path", slave_path_}, {"baudRate", 12345}}, "baud rate 12345 is not supported"},
      {"serial-open", {{"path", "/dev/null"}, {"baudRate", 9600}}, "\"/dev/null\" is a device, not a serial line"},
      {"serial-write", {{"port", port}, {"data", "not base64!"}}, "argument `data` must be base64 text"},
      {"serial-write", {{"port", port}, {"data", 7}}, "argument `data` must be a string"},
      {"serial-write", {{"port", 1.5}, {"data", "AA=="}}, "argument `port` must be a whole number"},
      {"serial-write", {{"port", 999}, {"data", "AA=="}}, "serial port 999 is not open"},
      {"serial-close", {{"port", "1"}}, "argument `port` must be a number"},
  };
  for (const auto& [operation, args, error] : cases) {
    request(operation, args);
    const json answer = reply();
    EXPECT_EQ(answer["ok"], false) << args.dump();
    EXPECT_THAT(answer.value("error", ""), HasSubstr(error)) << args.dump();
  }
}

TEST_F(SerialOperationsTest, ClosesEveryPortWhenThePageIsReplaced) {
  const json port = open_port();
  // One close_all call must end every port, as when the page is replaced.
  operations_.close_all();
  request("serial-write", {{"port", port}, {"data", "AA=="}});
  EXPECT_THAT(reply()["error"].get<std::string>(), HasSubstr("is not open"));
  // The line was let go: the other end sees no reader take its bytes any more.
  ASSERT_EQ(::write(master_.get(), "x", 1), 1);
  // Gives a reader up to 200ms to post data; none may arrive, because the port no longer reads the
  // line.
  window_.wait_for_posts(1, 200ms);
  window_.run_posted();
  EXPECT_TRUE(std::none_of(window_.sent.begin(), window_.sent.end(),
                           [](const std::string& m) { return json::parse(m)["event"] == "serial-data"; }));
}


// A port whose line has no descriptor left to wake its reader could never be closed: the opening
// fails instead, and closing an open port at the limit needs no descriptor.
TEST_F(SerialOperationsTest, AtTheDescriptorLimitRefusesAnOpeningAndStillCloses) {
  const json port = open_port();
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  const files::Descriptor second_master(master);
  ::close(slave);
  // The refusal comes only when the posted task runs under the full table, which shows that
  // watching the line needs a free descriptor at that step.
  request("serial-open", {{"path", name}, {"baudRate", 9600}});  // the job runs here; its answer waits on the loop
  ASSERT_TRUE(window_.wait_for_posts(1));
  {
    const FullDescriptorTable full;
    window_.run_posted();
    const json refused = reply();
    ASSERT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_EQ(refused["error"], "cannot watch the serial line: Too many open files");
    // The port from open_port still closes while no descriptor is free.
    request("serial-close", {{"port", port}});
    EXPECT_EQ(reply()["ok"], true);
  }
  request("serial-open", {{"path", name}, {"baudRate", 9600}});
  EXPECT_EQ(reply()["ok"], true) << "the refused opening kept the line";
}

}  // namespace
}  // namespace zel::bridge
