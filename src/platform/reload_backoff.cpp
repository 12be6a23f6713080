/*
 * Derives each reload delay from the previous delay and the time of the last scheduled reload.
 */
#include "platform/reload_backoff.hpp"

#include <algorithm>

namespace zel::platform {

std::chrono::seconds ReloadBackoff::after_death(Clock::time_point now) {
  const bool calm = !reloaded_at_ || now - *reloaded_at_ >= calm_period;
  // For deaths at 0 s and 1.5 s, the first gets 1 s and reloaded_at_ becomes 1 s; 0.5 s < 60 s, so
  // the second gets 2 s.
  delay_ = calm ? first_delay : std::min(delay_ * 2, longest_delay);
  reloaded_at_ = now + delay_;
  return delay_;
}

}  // namespace zel::platform
