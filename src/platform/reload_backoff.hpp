#pragma once

#include <chrono>
#include <optional>

namespace zel::platform {

/// @brief How long to wait before loading the page again after the web process died: 1 s, doubling
/// with each death up to 60 s, and 1 s again once the page has run a minute without one. A page
/// that kills its web process on every load then cannot keep the machine busy.
class ReloadBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds first_delay{1};
  static constexpr std::chrono::seconds longest_delay{60};
  static constexpr std::chrono::seconds calm_period{60};

  /// @brief The delay before the reload that follows a death at `now`.
  [[nodiscard]] std::chrono::seconds after_death(Clock::time_point now);

 private:
  std::chrono::seconds delay_{0};
  std::optional<Clock::time_point> reloaded_at_;
};

}  // namespace zel::platform
