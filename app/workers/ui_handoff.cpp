#include "app/workers/ui_handoff.h"

#include <QMetaObject>

#include <chrono>

namespace quorvane {
namespace {

// The longest the UI thread serves workers before the window's own events
// (painting, input) get a turn: well inside a frame, so a stream of rows
// never makes the window stall.
constexpr auto kDrainBudget = std::chrono::milliseconds(4);

}  // namespace

void UiHandoff::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }
  finished_.notify_all();
}

void UiHandoff::enqueue(Job job) {
  bool needs_wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (closed_) {
      throw HandoffClosed();
    }
    if (job.stop.stop_requested()) {
      throw HandoffStopped();
    }
    queue_.push_back(std::move(job));
    needs_wake = !wake_posted_;
    wake_posted_ = true;
  }
  if (needs_wake) {
    QMetaObject::invokeMethod(this, &UiHandoff::drain, Qt::QueuedConnection);
  }
}

void UiHandoff::post(std::function<void()> operation, std::stop_token stop) {
  enqueue(Job{std::move(operation), nullptr, std::move(stop)});
}

std::size_t UiHandoff::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

void UiHandoff::wait_for(const Settled& settled, const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  finished_.wait(lock, stop, [&] { return settled.done || closed_; });
  --waiting_;
  if (settled.done) {
    return;
  }
  if (closed_) {
    throw HandoffClosed();
  }
  throw HandoffStopped();
}

void UiHandoff::drain() {
  const auto turn_ends = std::chrono::steady_clock::now() + kDrainBudget;
  for (;;) {
    Job job;
    {
      const std::lock_guard lock(mutex_);
      if (closed_) {
        return;
      }
      if (queue_.empty()) {
        wake_posted_ = false;  // the next operation brings a wake-up of its own
        return;
      }
      if (std::chrono::steady_clock::now() >= turn_ends) {
        // The rest keeps its place and this drain's wake-up.
        QMetaObject::invokeMethod(this, &UiHandoff::drain, Qt::QueuedConnection);
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // A stop is requested on this thread, so nothing of a stopped worker
    // runs after the click; the stop itself ends that worker's wait.
    if (job.stop.stop_requested()) {
      continue;
    }
    job.run();
    if (job.settled) {
      {
        const std::lock_guard lock(mutex_);
        job.settled->done = true;
      }
      finished_.notify_all();
    }
  }
}

}  // namespace quorvane
