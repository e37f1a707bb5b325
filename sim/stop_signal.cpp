/*
 * A flag that is set once and stays set, guarded by a mutex: trigger wakes every waiter, and a
 * later wait returns at once.
 */
#include "sim/stop_signal.h"

namespace quorvane::sim {

void StopSignal::trigger() {
  {
    const std::lock_guard lock(mutex_);
    triggered_ = true;
  }
  raised_.notify_all();
}

bool StopSignal::triggered() const {
  const std::lock_guard lock(mutex_);
  return triggered_;
}

bool StopSignal::wait_for(std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex_);
  return raised_.wait_for(lock, duration, [this] { return triggered_; });
}

}  // namespace quorvane::sim
