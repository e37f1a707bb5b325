#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorvane::sim {

// Raised once when the platform shuts down, so waits and streams in flight end at once.
class StopSignal {
 public:
  void trigger();
  bool triggered() const;
  // Waits for `duration` or until triggered; true when triggered.
  bool wait_for(std::chrono::milliseconds duration) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable raised_;
  bool triggered_ = false;
};

}  // namespace quorvane::sim
