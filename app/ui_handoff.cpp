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

void UiHandoff::enqueue(std::function<void()> run, bool* done) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) {
      throw HandoffClosed();
    }
    queue_.push_back(Job{std::move(run), done});
  }
  QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void UiHandoff::wait_for(const bool* done) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return *done || closed_; });
  if (!*done) {
    throw HandoffClosed();
  }
}

void UiHandoff::drain() {
  // Only what is queued now: operations queued meanwhile have a wake-up of
  // their own, and the window gets to paint and take input in between.
  std::size_t pending = 0;
  {
    const std::lock_guard lock(mutex_);
    pending = queue_.size();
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
