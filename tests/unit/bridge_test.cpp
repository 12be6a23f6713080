/*
 * Drives Bridge with a FakeWindow and a recording command handler, checking the JSON replies it
 * sends for each kind of request. Every message enters through handle. Window operations and
 * commands answer at once through window_.sent, while file operations post their answer to the
 * window's event loop, which the tests run with wait_for_posts and run_posted. The free functions
 * emit and emit_file_drop and the window-operation helpers are checked against the state the fake
 * window records.
 */
#include "bridge/bridge.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bridge/window_operations.hpp"
#include "fake_window.hpp"
#include "temp_folder.hpp"

namespace zel::bridge {
namespace {

namespace fs = std::filesystem;

class BridgeTest : public ::testing::Test {
 protected:
  // Stands in for the application's command handler. It records every call in commands_seen_,
  // fails for the name "fail" and otherwise echoes the name, so tests can check both what reached
  // the handler and how its result was wrapped.
  OperationResult command(std::string_view name, const json& args) {
    commands_seen_.emplace_back(name, args);
    if (name == "fail") return std::unexpected(std::string("command failed"));
    return json{{"ran", name}};
  }

  // Every reply the page received, parsed.
  std::vector<json> replies() const {
    std::vector<json> parsed;
    for (const auto& message : window_.sent) parsed.push_back(json::parse(message));
    return parsed;
  }

  // Hands `message` over and returns the page's answer once the posted work has run.
  json answer_after_posts(const json& message) {
    bridge_.handle(window_, message.dump());
    // A reply sent before run_posted would mean the file work ran on the calling thread, so sent
    // must still be empty right after handle.
    EXPECT_TRUE(window_.sent.empty()) << "file work must answer through the event loop";
    EXPECT_TRUE(window_.wait_for_posts(1));
    window_.run_posted();
    EXPECT_EQ(window_.sent.size(), 1u);
    // Returning null on an empty list keeps a failed expectation above from turning into an
    // out-of-range access.
    return window_.sent.empty() ? json() : json::parse(window_.sent.back());
  }

  zel::testing::TempFolder temp_;
  // This lambda runs during member initialisation after temp_, so the data folder exists before
  // bridge_ builds its PathScope over it. The member order matters: moving root_ above temp_ would
  // break this.
  fs::path root_ = [this] {
    fs::create_directory(temp_ / "data");
    return temp_ / "data";
  }();
  std::vector<std::pair<std::string, json>> commands_seen_;
  zel::testing::FakeWindow window_;
  // Declared last so that the window, the command log and the scope root it captures already
  // exist.
  Bridge bridge_{FileOperations(files::PathScope(root_)),
                 [this](std::string_view name, const json& args) { return command(name, args); }};
};

// rejection and success build the exact reply objects the bridge sends, so tests can compare whole
// replies rather than single fields.
json rejection(const json& id, std::string_view error) {
  return {{"kind", "reply"}, {"id", id}, {"ok", false}, {"error", error}};
}

json success(const json& id, const json& value) {
  return {{"kind", "reply"}, {"id", id}, {"ok", true}, {"value", value}};
}

TEST_F(BridgeTest, DropsMessagesWithoutARequestId) {
  // The id here is nested 100000 arrays deep. Since it is not a usable id, the message is dropped
  // rather than answered, just like the other inputs that have no id or are not an object at all.
  const std::string deep_id = R"({"op":"center","id":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string_view message : {"not json", "", "{}", "[1,2]", R"({"op":"center","args":{}})", deep_id.c_str()}) {
    bridge_.handle(window_, message);
  }
  // Waits 50 ms for a post that should never come, which shows that no file work was scheduled
  // either.
  EXPECT_FALSE(window_.wait_for_posts(1, std::chrono::milliseconds(50)));
  EXPECT_TRUE(window_.sent.empty());
  EXPECT_EQ(window_.center_calls, 0);
}

TEST_F(BridgeTest, RejectsRequestsItCannotCarryOut) {
  // Each case fails a different check: an unknown operation, wrong argument types, or a url that
  // is not http or https. A request whose args is an array, or which lacks op, is answered as
  // malformed while still echoing its id.
  const std::pair<json, std::string_view> cases[] = {
      {{{"id", 1}, {"op", "launch"}, {"args", json::object()}}, "operation launch not found"},
      {{{"id", 2}, {"op", "set-full-screen"}, {"args", {{"value", "yes"}}}}, "argument `value` must be a boolean"},
      {{{"id", 3}, {"op", "set-size"}, {"args", {{"width", "wide"}, {"height", 1}}}},
       "argument `width` must be a number"},
      {{{"id", 4}, {"op", "open-url"}, {"args", {{"url", "file:///etc/passwd"}}}},
       "url not allowed: only http and https addresses are opened"},
      {{{"id", 5}, {"op", "run-command"}, {"args", {{"name", 7}}}}, "argument `name` must be a string"},
      {{{"id", "six"}, {"op", "exists"}, {"args", json::array({"/a"})}}, "malformed bridge request"},
      {{{"id", 7}}, "malformed bridge request"},
  };
  for (const auto& [message, error] : cases) {
    SCOPED_TRACE(message.dump());
    window_.sent.clear();
    bridge_.handle(window_, message.dump());
    ASSERT_EQ(window_.sent.size(), 1u);
    EXPECT_EQ(json::parse(window_.sent[0]), rejection(message["id"], error));
  }
  // Rejected requests must leave no trace: the window stays out of full screen, no url is opened
  // and no command runs.
  EXPECT_FALSE(window_.full_screen);
  EXPECT_TRUE(window_.opened.empty());
  EXPECT_TRUE(commands_seen_.empty());
}

TEST_F(BridgeTest, AnswersUnusualMessagesThatCarryAnId) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Unlike the message without an id above, these carry an id, so nesting deeper than 32 levels
  // and a number beyond a double's range (1e400) are answered with an error. A lone UTF-16
  // surrogate is not an error; it is replaced by U+FFFD before the command runs.
  const std::pair<std::string, json> cases[] = {
      {R"({"id":"d","op":"center","args":{"v":)" + deep + "}}",
       rejection("d", "bridge message nested deeper than 32 levels")},
      {R"({"id":"n","op":"set-size","args":{"width":1e400,"height":1}})",
       rejection("n", "bridge message holds a number out of range")},
      {R"({"id":"s","op":"run-command","args":{"name":"get_\uD800idle"}})",
       success("s", {{"ran", "get_\uFFFDidle"}})},
  };
  for (const auto& [message, reply] : cases) {
    SCOPED_TRACE(message.substr(0, 60));
    window_.sent.clear();
    bridge_.handle(window_, message);
    ASSERT_EQ(window_.sent.size(), 1u);
    EXPECT_EQ(json::parse(window_.sent[0]), reply);
  }
  EXPECT_EQ(window_.center_calls, 0);
  ASSERT_EQ(commands_seen_.size(), 1u);
  EXPECT_EQ(commands_seen_[0].first, "get_\uFFFDidle");
}

TEST_F(BridgeTest, RunsFileOperationsOffTheEventLoop) {
  // The path is absolute and inside root_. The last two cases show that argument type checks and
  // scope checks for file operations also answer through the posted work.
  const std::string path = (root_ / "settings.json").string();
  const json write = {{"id", "w"}, {"op", "write-text-file"}, {"args", {{"path", path}, {"contents", "{}"}}}};
  EXPECT_EQ(answer_after_posts(write), success("w", nullptr));
  window_.sent.clear();
  EXPECT_EQ(answer_after_posts({{"id", "r"}, {"op", "read-text-file"}, {"args", {{"path", path}}}}),
            success("r", "{}"));
  window_.sent.clear();
  EXPECT_EQ(answer_after_posts({{"id", 9}, {"op", "exists"}, {"args", {{"path", 5}}}}),
            rejection(9, "argument `path` must be a string"));
  window_.sent.clear();
  EXPECT_EQ(answer_after_posts({{"id", 10}, {"op", "exists"}, {"args", {{"path", "/etc/passwd"}}}}),
            rejection(10, "path not allowed on the configured scope: /etc/passwd"));
}

TEST_F(BridgeTest, AnswersEachOfManyFileRequestsUnderItsOwnId) {
  constexpr int count = 20;
  // Each of the twenty files holds its own index as text, so a reply can be matched to its request
  // by id alone, in whatever order the workers finish.
  for (int i = 0; i < count; ++i) zel::testing::write_file(root_ / (std::to_string(i) + ".txt"), std::to_string(i));
  for (int i = 0; i < count; ++i) {
    const json message = {
        {"id", i}, {"op", "read-text-file"}, {"args", {{"path", (root_ / (std::to_string(i) + ".txt")).string()}}}};
    bridge_.handle(window_, message.dump());
  }
  ASSERT_TRUE(window_.wait_for_posts(count));
  window_.run_posted();
  std::map<int, json> by_id;
  // Replies are keyed by id because workers may post them in any order. A duplicated id would
  // shrink the map and fail the size check.
  for (const auto& reply : replies()) by_id[reply["id"].get<int>()] = reply;
  ASSERT_EQ(by_id.size(), std::size_t{count});
  for (const auto& [id, reply] : by_id) EXPECT_EQ(reply, success(id, std::to_string(id)));
}

TEST_F(BridgeTest, HandsCommandsToTheCommandHandler) {
  bridge_.handle(window_, R"({"id":1,"op":"run-command","args":{"name":"get_idle_time","args":{"x":1}}})");
  bridge_.handle(window_, R"({"id":2,"op":"run-command","args":{"name":"get_idle_time"}})");
  bridge_.handle(window_, R"({"id":3,"op":"run-command","args":{"name":"fail"}})");
  const json ran = {{"ran", "get_idle_time"}};
  // Command replies arrive synchronously and in order, so the whole list can be compared at once.
  // A request with no inner args reaches the handler as an empty object.
  EXPECT_EQ(replies(), (std::vector<json>{success(1, ran), success(2, ran), rejection(3, "command failed")}));
  ASSERT_EQ(commands_seen_.size(), 3u);
  EXPECT_EQ(commands_seen_[0].second, json({{"x", 1}}));
  EXPECT_EQ(commands_seen_[1].second, json::object());
}

// Opening the FIFO for writing wakes every reader that waits on it.
void release_readers(const fs::path& fifo) {
  // O_NONBLOCK keeps this open from waiting itself. It returns at once and fails when no reader is
  // present, and that failure is ignored.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

TEST_F(BridgeTest, ReadsOfAFifoHoldNoWorker) {
  const fs::path fifo = root_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Four reads of a FIFO that has no writer go out first, then an exists request. All five answers
  // must arrive, so a read stuck on the FIFO must not keep the later request from being answered.
  for (int id = 0; id < 4; ++id) {
    bridge_.handle(window_, json{{"id", id}, {"op", "read-text-file"}, {"args", {{"path", fifo.string()}}}}.dump());
  }
  bridge_.handle(window_, json{{"id", "later"}, {"op", "exists"}, {"args", {{"path", root_.string()}}}}.dump());
  const bool all_answered = window_.wait_for_posts(5);
  if (!all_answered) release_readers(fifo);  // so that the workers end with the test
  ASSERT_TRUE(all_answered);
  window_.run_posted();
  // The order of replies is not fixed, so each one is checked according to its own id.
  for (const auto& reply : replies()) {
    EXPECT_EQ(reply, reply["id"] == "later" ? success("later", true)
                                            : rejection(reply["id"], "failed to read file `pipe`: not a regular file"));
  }
}

TEST_F(BridgeTest, CarriesOutWindowOperationsOnTheWindow) {
  bridge_.handle(window_, R"({"id":1,"op":"set-full-screen","args":{"value":true}})");
  // Window operations answer synchronously, so is-full-screen sees the state the previous request
  // just set.
  bridge_.handle(window_, R"({"id":2,"op":"is-full-screen"})");
  EXPECT_EQ(replies(), (std::vector<json>{success(1, nullptr), success(2, true)}));
  EXPECT_TRUE(window_.full_screen);
}

TEST(Emit, SendsAnEventMessageToThePage) {
  zel::testing::FakeWindow window;
  // emit wraps the event name and payload in a message of kind event, sent as a single JSON
  // string.
  emit(window, "zel:navigate", {{"uri", "@layout:root/settings"}});
  ASSERT_EQ(window.sent.size(), 1u);
  EXPECT_EQ(json::parse(window.sent[0]),
            json({{"kind", "event"}, {"event", "zel:navigate"}, {"payload", {{"uri", "@layout:root/settings"}}}}));
}

TEST(Emit, ReportsDroppedFilesByTheirPaths) {
  zel::testing::FakeWindow window;
  // Paths are passed unchanged, spaces and non-ASCII letters included, and arrive as JSON strings
  // in one paths list.
  emit_file_drop(window, {"/home/op/a b.png", "/tmp/\u00e9t\u00e9.txt"});
  ASSERT_EQ(window.sent.size(), 1u);
  EXPECT_EQ(json::parse(window.sent[0]),
            json({{"kind", "event"},
                  {"event", "zel:drop"},
                  {"payload", {{"paths", {"/home/op/a b.png", "/tmp/\u00e9t\u00e9.txt"}}}}}));
}

// One row of a table test: an operation, its arguments, and a check run on the fake window
// afterwards.
struct SetterCase {
  std::string_view operation;
  json args;
  std::function<void(const zel::testing::FakeWindow&)> check;
};

TEST(WindowOperations, PassArgumentsToTheWindow) {
  using Window = zel::testing::FakeWindow;
  // Fractional sizes are rounded to the nearest integer: 800.4 becomes 800 and 600.6 becomes 601.
  // A y of 1e12 is held to 1 << 20, which is 1048576, while the negative x passes unchanged.
  const SetterCase cases[] = {
      {"set-full-screen", {{"value", true}}, [](const Window& w) { EXPECT_TRUE(w.full_screen); }},
      {"set-decorations", {{"value", false}}, [](const Window& w) { EXPECT_FALSE(w.decorations); }},
      {"set-resizable", {{"value", false}}, [](const Window& w) { EXPECT_FALSE(w.resizable); }},
      {"set-size", {{"width", 800.4}, {"height", 600.6}},
       [](const Window& w) { EXPECT_EQ(w.size, std::pair(800, 601)); }},
      {"set-position", {{"x", -10}, {"y", 1e12}},
       [](const Window& w) { EXPECT_EQ(w.position, std::pair(-10, 1 << 20)); }},
      {"center", json::object(), [](const Window& w) { EXPECT_EQ(w.center_calls, 1); }},
      {"open-url", {{"url", "https://example.com/help"}},
       [](const Window& w) { EXPECT_EQ(w.opened, std::vector<std::string>{"https://example.com/help"}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    Window window;
    // Every setter answers with JSON null rather than an empty object.
    EXPECT_EQ(run_window_operation(window, c.operation, c.args), json(nullptr));
    c.check(window);
  }
}

TEST(WindowOperations, KeepTheSizeWithinTheBoxAroundAllMonitors) {
  // The box around both monitors runs x from 0 to 2560 + 1920 = 4480 and y from -200 to 1440, so
  // it is 4480 by 1640 pixels.
  const std::vector<platform::Monitor> two_screens = {
      {.name = "DP-1", .x = 0, .y = 0, .width = 2560, .height = 1440, .scale_factor = 1.5},
      {.name = std::nullopt, .x = 2560, .y = -200, .width = 1920, .height = 1080, .scale_factor = 1.0}};
  const std::vector<platform::Monitor> one_screen = {{.name = "X", .x = 0, .y = 0, .width = 1280, .height = 800}};
  struct Case {
    std::vector<platform::Monitor> screens;
    double scale;
    json args;
    std::pair<int, int> size;
  };
  // Sizes are clamped to that box divided by the window's scale. With scale 1.5, 4480 / 1.5 =
  // 2986.7 and 1640 / 1.5 = 1093.3, cut down to 2986 by 1093. Values below 1 become 1, and with no
  // monitors the size passes through unchanged.
  const Case cases[] = {
      {one_screen, 1.0, {{"width", 24000}, {"height", 24000}}, {1280, 800}},
      {one_screen, 1.0, {{"width", 1000}, {"height", 700}}, {1000, 700}},
      {one_screen, 1.0, {{"width", -5}, {"height", 0}}, {1, 1}},
      {two_screens, 1.5, {{"width", 24000}, {"height", 1e300}}, {2986, 1093}},
      {two_screens, 1.5, {{"width", 2000}, {"height", 900}}, {2000, 900}},
      {{}, 1.0, {{"width", 3000}, {"height", 2000}}, {3000, 2000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    zel::testing::FakeWindow window;
    window.screens = c.screens;
    window.scale = c.scale;
    EXPECT_EQ(run_window_operation(window, "set-size", c.args), json(nullptr));
    EXPECT_EQ(window.size, c.size);
  }
}

TEST(WindowOperations, ReportWindowAndMonitorState) {
  zel::testing::FakeWindow window;
  window.full_screen = true;
  window.scale = 1.5;
  window.screens = {{.name = "DP-1", .x = 0, .y = 0, .width = 2560, .height = 1440, .scale_factor = 1.5},
                    {.name = std::nullopt, .x = 2560, .y = -200, .width = 1920, .height = 1080, .scale_factor = 1.0}};
  EXPECT_EQ(run_window_operation(window, "is-full-screen", json::object()), true);
  EXPECT_EQ(run_window_operation(window, "scale-factor", json::object()), 1.5);
  // Monitors keep their order, a missing name becomes JSON null, and each monitor's scale is
  // reported as scaleFactor.
  EXPECT_EQ(run_window_operation(window, "available-monitors", json::object()), json::parse(R"([
      {"name": "DP-1", "position": {"x": 0, "y": 0}, "size": {"width": 2560, "height": 1440}, "scaleFactor": 1.5},
      {"name": null, "position": {"x": 2560, "y": -200}, "size": {"width": 1920, "height": 1080}, "scaleFactor": 1.0}
  ])"));
  // center is handled by the window operations; read-text-file is not.
  EXPECT_TRUE(is_window_operation("center"));
  EXPECT_FALSE(is_window_operation("read-text-file"));
}

}  // namespace
}  // namespace zel::bridge
