#include "platform/reload_backoff.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zel::platform {
namespace {

using std::chrono::seconds;

// Each step: seconds the page ran after its reload before the web process died, and the delay
// expected before the next reload.
struct Step {
  seconds ran;
  seconds delay;
};

TEST(ReloadBackoff, DoublesUpToAMinuteAndStartsOverAfterAMinuteOfCalm) {
  const std::vector<std::vector<Step>> runs = {
      {{seconds(5), seconds(1)}, {seconds(0), seconds(2)}, {seconds(0), seconds(4)}, {seconds(0), seconds(8)},
       {seconds(0), seconds(16)}, {seconds(0), seconds(32)}, {seconds(0), seconds(60)}, {seconds(0), seconds(60)}},
      {{seconds(0), seconds(1)}, {seconds(59), seconds(2)}, {seconds(59), seconds(4)}, {seconds(60), seconds(1)}},
      {{seconds(0), seconds(1)}, {seconds(1), seconds(2)}, {seconds(3600), seconds(1)}, {seconds(2), seconds(2)}},
  };
  for (const auto& run : runs) {
    ReloadBackoff backoff;
    ReloadBackoff::Clock::time_point now{};
    seconds delay{0};
    for (const auto& step : run) {
      now += delay + step.ran;
      delay = backoff.after_death(now);
      EXPECT_EQ(delay, step.delay);
    }
  }
}

}  // namespace
}  // namespace zel::platform
