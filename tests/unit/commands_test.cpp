/*
 * Checks run_command, which answers only the exact name get_idle_time, and idle_seconds, which
 * turns two 32-bit millisecond tick counts into whole seconds of idle time.
 */
#include "main/commands.hpp"

#include <gtest/gtest.h>

#include "os/idle_time.hpp"

namespace zel {
namespace {

TEST(RunCommand, AnswersIdleTimeAsANumber) {
  const auto result = run_command("get_idle_time", bridge::json::object());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->is_number_unsigned()) << result->dump();
}

TEST(RunCommand, RejectsOtherNames) {
  // Matching is exact and case-sensitive, with no trimming of trailing spaces, and the error
  // repeats the name as given.
  for (const std::string_view name : {"get_idle", "GET_IDLE_TIME", "", "get_idle_time "}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run_command(name, bridge::json::object()),
              std::unexpected("command " + std::string(name) + " not found"));
  }
}

struct IdleCase {
  std::uint32_t now_ms;
  std::uint32_t last_input_ms;
  std::uint32_t seconds;
};

TEST(IdleSeconds, CountsWholeSecondsAcrossACounterWrap) {
  // The elapsed time is now minus last input in unsigned 32-bit arithmetic. So 500 minus
  // 0xFFFFFC18 wraps to 1500 ms, which is one whole second. Any remainder is dropped, so 999 ms
  // counts as zero.
  const IdleCase cases[] = {
      {0, 0, 0},
      {999, 0, 0},
      {1000, 0, 1},
      {61000, 1000, 60},
      {500, 0xFFFFFC18u, 1},
      {0, 0xFFFFFC18u, 1},
      {0xFFFFFFFFu, 0xFFFFFC18u, 0},
      {0xFFFFFFFFu, 0, 4294967},
      {123456, 123456, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.now_ms << " / " << c.last_input_ms);
    EXPECT_EQ(os::idle_seconds({c.now_ms, c.last_input_ms}), c.seconds);
  }
}

}  // namespace
}  // namespace zel
