#pragma once

#include <chrono>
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

}  // namespace quorvane
