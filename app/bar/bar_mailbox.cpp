/*
 * One mutex guards both a single slot, where a newer snapshot replaces an untaken one, and a
 * verdict on the ending that never changes once set.
 */
#include "app/bar/bar_mailbox.h"

#include <utility>

namespace quorvane {

bool BarMailbox::put(const BarSnapshot& snapshot) {
  const std::lock_guard lock(mutex_);
  newest_ = snapshot;
  const bool wake = !awake_;
  awake_ = true;
  return wake;
}

std::optional<BarSnapshot> BarMailbox::take() {
  const std::lock_guard lock(mutex_);
  // Read before the exchange empties the slot: an empty take lets the next put return true again.
  awake_ = newest_.has_value();
  return std::exchange(newest_, std::nullopt);
}

bool BarMailbox::stop() {
  const std::lock_guard lock(mutex_);
  if (ending_ == Ending::own) return false;
  ending_ = Ending::stopped;
  return true;
}

bool BarMailbox::reach_end() {
  const std::lock_guard lock(mutex_);
  if (ending_ == Ending::stopped) return false;
  ending_ = Ending::own;
  return true;
}

bool BarMailbox::stopped() {
  const std::lock_guard lock(mutex_);
  return ending_ == Ending::stopped;
}

}  // namespace quorvane
