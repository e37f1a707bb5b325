#include "app/ui_handoff.h"

#include <QMetaObject>

namespace quorvane {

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

void UiHandoff::enqueue(std::function<void()> run, bool* done) {
  bool needs_wake = false;
  {
    const std::lock_guard lock(mutex_);
    needs_wake = push_locked(Job{std::move(run), done});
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
  // Only what is queued now: operations queued meanwhile get a wake-up of
  // their own, and the window gets to paint and take input in between.
  std::size_t pending = 0;
  {
    const std::lock_guard lock(mutex_);
    pending = queue_.size();
    wake_posted_ = false;
  }
  for (; pending > 0; --pending) {
    Job job;
    {
      const std::lock_guard lock(mutex_);
      if (closed_ || queue_.empty()) {
        return;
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
