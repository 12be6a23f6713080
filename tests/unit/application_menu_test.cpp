/*
 * Checks the application menu bar and what each of the program's own items does when activated. It
 * uses a fake window that records sent messages, scripts, reloads, and menu bar and full-screen
 * requests. Host items such as quit and the edit actions are checked only for their labels and
 * shortcuts, and handle_menu_item acts only on the program's own ids.
 */
#include "menu/application_menu.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "fake_window.hpp"
#include "os/start_hook.hpp"

namespace zel::menu {
namespace {

using platform::StandardAction;
using nlohmann::json;

// One line per entry: "id|label|shortcut" for ours, "std:<action>" for the host's, "-" for a separator.
std::string describe(const platform::MenuEntry& entry) {
  if (const auto* item = std::get_if<platform::ProgramItem>(&entry)) {
    const auto& s = item->shortcut;
    // Modifiers print in the fixed order Ctrl, Shift, Alt, so expected strings such as Shift+Alt+M
    // must follow it.
    return item->id + "|" + item->label + "|" + (s.control ? "Ctrl+" : "") + (s.shift ? "Shift+" : "") +
           (s.alt ? "Alt+" : "") + s.key;
  }
  if (const auto* item = std::get_if<platform::StandardItem>(&entry)) {
    return "std:" + std::to_string(static_cast<int>(item->action)) + "|" + item->label + "|" + item->shortcut_text;
  }
  // Any entry that is neither a program item nor a standard item is described as a separator.
  return "-";
}

std::string std_item(StandardAction action, std::string_view label, std::string_view shortcut = "") {
  // Builds the same text that describe gives a standard item, keyed by the action's numeric value,
  // so both sides agree on the format.
  return "std:" + std::to_string(static_cast<int>(action)) + "|" + std::string(label) + "|" + std::string(shortcut);
}

TEST(ApplicationMenu, HasFileEditAndViewWithTheirShortcuts) {
  const platform::MenuBar bar = application_menu();
  // The underscores in host item labels are expected verbatim. The program's own items have none.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"File", {"settings|Settings|Ctrl+,", "-", std_item(StandardAction::quit, "_Quit")}},
      {"Edit",
       {std_item(StandardAction::undo, "_Undo", "Ctrl+Z"), std_item(StandardAction::redo, "_Redo", "Ctrl+Y"), "-",
        std_item(StandardAction::copy, "_Copy", "Ctrl+C"), std_item(StandardAction::cut, "_Cut", "Ctrl+X"),
        std_item(StandardAction::paste, "_Paste", "Ctrl+V"), std_item(StandardAction::select_all, "_Select all", "Ctrl+A")}},
      {"View",
       {"reload|Reload|Ctrl+R", "toggle_menu|Toggle Menu|Shift+Alt+M", "-", "toggle_span|Toggle Span|Alt+Enter",
        "toggle_fullscreen|Toggle Fullscreen|F11"}},
  };
  ASSERT_EQ(bar.size(), expected.size());
  for (std::size_t i = 0; i < bar.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(bar[i].title, expected[i].first);
    std::vector<std::string> entries;
    for (const auto& entry : bar[i].entries) entries.push_back(describe(entry));
    EXPECT_EQ(entries, expected[i].second);
  }
}

class MenuItems : public ::testing::Test {
 protected:
  // Any report the handler writes goes to out_, which the full-screen test reads back.
  void activate(std::string_view id) { handle_menu_item(window_, id, out_); }

  zel::testing::FakeWindow window_;
  std::ostringstream out_;
};

TEST_F(MenuItems, SettingsAsksThePageToNavigate) {
  activate("settings");
  ASSERT_EQ(window_.sent.size(), 1u);
  // Settings goes through the page as a navigate event instead of acting on the window itself.
  EXPECT_EQ(json::parse(window_.sent[0]),
            json({{"kind", "event"}, {"event", "zel:navigate"}, {"payload", {{"uri", "@layout:root/settings"}}}}));
}

TEST_F(MenuItems, ReloadReloadsThroughTheWindowWithoutAskingThePage) {
  activate("reload");
  EXPECT_EQ(window_.reloads, 1);
  EXPECT_TRUE(window_.scripts.empty());
}

TEST_F(MenuItems, ToggleMenuHidesThenShowsTheBar) {
  activate("toggle_menu");
  activate("toggle_menu");
  // The fake window's bar starts visible, so the first toggle hides it and the second shows it.
  EXPECT_EQ(window_.menu_bar_requests, (std::vector<bool>{false, true}));
}

TEST_F(MenuItems, ToggleSpanSendsAnEventWithoutPayload) {
  activate("toggle_span");
  ASSERT_EQ(window_.sent.size(), 1u);
  EXPECT_EQ(json::parse(window_.sent[0]), json({{"kind", "event"}, {"event", "zel:toggleSpan"}, {"payload", nullptr}}));
}

TEST_F(MenuItems, ToggleFullscreenReportsTheStateItLeaves) {
  activate("toggle_fullscreen");
  // The handler prints the state being left, so it reports false while entering full screen.
  EXPECT_EQ(out_.str(), "fullscreen=false\n");
  EXPECT_TRUE(window_.full_screen);
  activate("toggle_fullscreen");
  EXPECT_EQ(out_.str(), "fullscreen=false\nfullscreen=true\n");
  EXPECT_EQ(window_.full_screen_requests, (std::vector<bool>{true, false}));
}

TEST_F(MenuItems, IgnoresUnknownIds) {
  // Matching is exact: a different case, a trailing space and the host's quit id all do nothing.
  for (const std::string_view id : {"", "quit", "Settings", "toggle_fullscreen "}) activate(id);
  EXPECT_TRUE(window_.sent.empty());
  EXPECT_TRUE(window_.scripts.empty());
  EXPECT_TRUE(window_.menu_bar_requests.empty());
  EXPECT_TRUE(window_.full_screen_requests.empty());
  EXPECT_EQ(window_.quit_calls, 0);
  EXPECT_TRUE(out_.str().empty());
}

TEST(StartHook, HidesTheMenuBarFromTheEventLoop) {
  zel::testing::FakeWindow window;
  os::hide_menu_bar_after_start(window);
  // The hook only posts a task, so the bar stays visible until the posted task runs.
  ASSERT_TRUE(window.wait_for_posts(1));
  EXPECT_TRUE(window.menu_bar_visible) << "the bar must only change once the loop runs the task";
  // run_posted returns how many posted tasks it ran.
  EXPECT_EQ(window.run_posted(), 1u);
  EXPECT_FALSE(window.menu_bar_visible);
}

}  // namespace
}  // namespace zel::menu
