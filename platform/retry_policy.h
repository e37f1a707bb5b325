#pragma once

#include <chrono>
#include <string_view>
#include <vector>

namespace quorvane {

// How often and how patiently a request is tried again after a failure that
// may pass (platform/transient_failure.h).
struct RetryPolicy {
  int max_attempts = 5;  // in all, the first one included
  // Waited before attempts 2, 3, ...; the last one repeats when there are more attempts.
  std::vector<std::chrono::milliseconds> waits{std::chrono::seconds(1), std::chrono::seconds(2),
                                               std::chrono::seconds(4), std::chrono::seconds(8)};
  // Each wait varies at random by up to this fraction either way, so that
  // many clients that failed together do not all come back together.
  double jitter = 0.2;
  // A Retry-After of 429 or 503 replaces the wait, up to this long.
  std::chrono::milliseconds retry_after_cap{std::chrono::seconds(60)};
};

// What chance and the clock gave for one decision, so that the decision
// itself depends on nothing else.
struct WaitDraw {
  double jitter = 0.0;  // in [-1, 1]: where the wait falls within the policy's jitter
  std::chrono::system_clock::time_point now{};
};

// The wait before attempt `attempt` (counted from 1) on the policy's schedule.
std::chrono::milliseconds scheduled_wait(const RetryPolicy& policy, int attempt, const WaitDraw& draw);

// The wait before attempt `attempt` after an answer of `status`: what its
// Retry-After asks for on 429 and 503, up to the cap, else the schedule's.
std::chrono::milliseconds answer_wait(const RetryPolicy& policy, int attempt, long status, std::string_view retry_after,
                                      const WaitDraw& draw);

}  // namespace quorvane
