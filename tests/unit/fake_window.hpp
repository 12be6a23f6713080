#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.hpp"

namespace zel::testing {

/// @brief A window that records what the shell asks of it. `post` may be called from any thread;
/// posted tasks wait in a queue until the test runs them, as the event loop would.
class FakeWindow : public platform::Window {
 public:
  bool post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    posted_changed_.notify_all();
    return true;
  }

  /// @brief Waits until `count` tasks are queued; false when they do not arrive in time.
  bool wait_for_posts(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return posted_changed_.wait_for(lock, timeout, [&] { return posted_.size() >= count; });
  }

  /// @brief Runs the queued tasks in order, on the calling thread; returns how many ran.
  std::size_t run_posted() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }

  void quit() override { ++quit_calls; }
  bool is_full_screen() const override { return full_screen; }
  void set_full_screen(bool on) override {
    full_screen = on;
    full_screen_requests.push_back(on);
  }
  bool is_menu_bar_visible() const override { return menu_bar_visible; }
  void set_menu_bar_visible(bool visible) override {
    menu_bar_visible = visible;
    menu_bar_requests.push_back(visible);
  }
  void set_decorations(bool on) override { decorations = on; }
  void set_resizable(bool on) override { resizable = on; }
  void set_size(int width, int height) override { size = {width, height}; }
  void set_position(int x, int y) override { position = {x, y}; }
  void center() override { ++center_calls; }
  double scale_factor() const override { return scale; }
  std::vector<platform::Monitor> monitors() const override { return screens; }
  void reload() override { ++reloads; }
  void run_script(std::string_view script) override { scripts.emplace_back(script); }
  void send_to_page(std::string_view message) override { sent.emplace_back(message); }
  void edit(platform::EditCommand command) override { edits.push_back(command); }
  void open_external(const std::string& url) override { opened.push_back(url); }

  bool full_screen = false;
  bool menu_bar_visible = true;
  bool decorations = true;
  bool resizable = true;
  std::pair<int, int> size{0, 0};
  std::pair<int, int> position{0, 0};
  double scale = 1.0;
  std::vector<platform::Monitor> screens;
  int quit_calls = 0;
  int center_calls = 0;
  std::vector<bool> full_screen_requests;
  std::vector<bool> menu_bar_requests;
  std::vector<std::string> scripts;
  int reloads = 0;
  std::vector<std::string> sent;
  std::vector<platform::EditCommand> edits;
  std::vector<std::string> opened;

 private:
  std::mutex mutex_;
  std::condition_variable posted_changed_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace zel::testing
