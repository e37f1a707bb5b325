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
  awake_ = newest_.has_value();
  return std::exchange(newest_, std::nullopt);
}

}  // namespace quorvane
