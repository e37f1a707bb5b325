#include "app/ui_handoff.h"

#include <QMetaObject>

#include <chrono>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// The longest the UI thread serves workers before its own events get a turn.
constexpr auto kDrainBudget = 4ms;

}  // namespace

void UiHandoff::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }
  finished_.notify_all();
}

bool UiHandoff::push_locked(Job job) {
  if (closed_) {
    throw HandoffClosed();
  }
  queue_.push_back(std::move(job));
  const bool needs_wake = !wake_posted_;
  wake_posted_ = true;
  return needs_wake;
}

void UiHandoff::wake() {
  QMetaObject::invokeMethod(this, &UiHandoff::drain, Qt::QueuedConnection);
}

void UiHandoff::enqueue(Job job) {
  bool needs_wake = false;
  {
    const std::lock_guard lock(mutex_);
    needs_wake = push_locked(std::move(job));
  }
  if (needs_wake) {
    wake();
  }
}

void UiHandoff::post_latest(const std::shared_ptr<LatestSlot>& slot,
                            std::function<void()> operation) {
  bool needs_wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (closed_) {
      throw HandoffClosed();
    }
    slot->pending = std::move(operation);
    if (slot->queued) {
      return;
    }
    slot->queued = true;
    needs_wake = push_locked(Job{[this, slot] { run_latest(slot); }, nullptr});
  }
  if (needs_wake) {
    wake();
  }
}

void UiHandoff::run_latest(const std::shared_ptr<LatestSlot>& slot) {
  std::function<void()> operation;
  {
    const std::lock_guard lock(mutex_);
    operation = std::move(slot->pending);
    slot->pending = nullptr;
    slot->queued = false;
  }
  if (operation) {
    operation();
  }
}

std::size_t UiHandoff::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

void UiHandoff::wait_for(const bool* done) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  finished_.wait(lock, [&] { return *done || closed_; });
  --waiting_;
  if (!*done) {
    throw HandoffClosed();
  }
}

void UiHandoff::drain() {
  const auto turn_ends = std::chrono::steady_clock::now() + kDrainBudget;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (closed_) {
        break;
      }
      if (queue_.empty()) {
        wake_posted_ = false;  // the next operation brings a wake-up of its own
        break;
      }
      if (std::chrono::steady_clock::now() >= turn_ends) {
        // The window paints and takes input in between; the rest keeps its
        // place and this drain's wake-up.
        lock.unlock();
        wake();
        break;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job.run();
    if (job.done == nullptr) {
      continue;  // posted: nobody waits for it
    }
    {
      const std::lock_guard lock(mutex_);
      // A close during the operation has already woken and released its worker.
      if (!closed_) {
        *job.done = true;
      }
    }
    finished_.notify_all();
  }
}

}  // namespace quorvane
