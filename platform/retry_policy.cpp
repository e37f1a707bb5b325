/*
 * Computes the wait before the next attempt without sleeping or reading a clock itself. A usable
 * Retry-After wins in answer_wait; otherwise scheduled_wait decides.
 */
#include "platform/retry_policy.h"

#include <algorithm>
#include <cstdint>

#include "platform/retry_after.h"

namespace quorvane {

std::chrono::milliseconds scheduled_wait(const RetryPolicy& policy, int attempt, const WaitDraw& draw) {
  if (policy.waits.empty()) {
    return std::chrono::milliseconds::zero();
  }
  // With four waits, attempt 2 takes index 0 and attempt 7 is held at 3; the inner max keeps
  // attempt 1 from wrapping to a huge index.
  const auto index = std::min(static_cast<std::size_t>(std::max(attempt - 2, 0)), policy.waits.size() - 1);
  const double factor = 1.0 + policy.jitter * draw.jitter;
  const double wait = static_cast<double>(policy.waits[index].count()) * factor;
  // A jitter above 1 could make the factor negative, hence the floor.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(wait, 0.0)));
}

std::chrono::milliseconds answer_wait(const RetryPolicy& policy, int attempt, long status, std::string_view retry_after,
                                      const WaitDraw& draw) {
  if (status == 429 || status == 503) {
    if (const auto asked = retry_after_wait(retry_after, draw.now)) {
      return std::min(*asked, policy.retry_after_cap);
    }
  }
  return scheduled_wait(policy, attempt, draw);
}

}  // namespace quorvane
