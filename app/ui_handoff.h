#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quorvane {

class HandoffClosed : public std::runtime_error {
 public:
  HandoffClosed() : std::runtime_error("the window has closed") {}
};

// A place for an operation of which only the newest matters, such as the
// progress bar's value: posting into it replaces whatever still waits there.
// Shared between the poster and the queue, so it may outlive either.
class LatestSlot {
 private:
  friend class UiHandoff;
  std::function<void()> pending;
  bool queued = false;
};

// Runs widget operations on the UI thread for the workers: each call queues
// one operation for the UI thread and waits until it has been carried out.
// Once closed, every waiting and every later call throws HandoffClosed, and
// an operation still queued at the close is dropped.
//
// post_latest() is the one path that does not wait: for what the window
// shows of a worker's progress, where a worker stuck behind a busy UI thread
// would slow its transfer and an older value is worth nothing.
//
// The operations travel in a queue of our own under a mutex; Qt only gets a
// wake-up without data, so everything a worker hands over is ordered by that
// mutex. Both sides sleep while they wait: over a network the next page is
// 20 ms away, and a UI thread or worker that spun for the next operation,
// even only within a page's rows, used more of the processor than the
// wake-ups it saved (the 500-page album walk at 20 ms an answer took 1.36-1.41 s
// of CPU with a 50 us spin on both sides, 0.92-1.00 s with none). The UI
// thread returns to its events at least every few milliseconds.
class UiHandoff : public QObject {
  Q_OBJECT

 public:
  // Lives on the UI thread (the thread that creates it).
  UiHandoff() = default;

  // UI thread only.
  void close();

  // Any thread. Queues `operation` in `slot` and returns at once; if the
  // slot's previous operation has not run yet it is replaced and runs never,
  // and the new one keeps its place in the queue. Throws HandoffClosed once
  // closed. `operation` runs on the UI thread and must not throw.
  void post_latest(const std::shared_ptr<LatestSlot>& slot, std::function<void()> operation);

  // How many workers are parked right now, waiting for an operation to be
  // carried out (what a close has to wake).
  std::size_t waiting() const;

  // Worker threads only: calling this on the UI thread would wait forever.
  template <class Operation>
  auto call(Operation operation) -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    std::optional<Stored> value;
    std::exception_ptr failure;
    bool done = false;  // under the mutex
    // Runs on the UI thread with the mutex released; the worker is still
    // waiting then, so its locals are alive.
    auto job = [&] {
      try {
        if constexpr (std::is_void_v<Result>) {
          operation();
          value.emplace(true);
        } else {
          value.emplace(operation());
        }
      } catch (...) {
        failure = std::current_exception();
      }
    };
    enqueue(Job{std::function<void()>(std::ref(job)), &done});
    wait_for(&done);
    if (failure) {
      std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<Result>) {
      return std::move(*value);
    }
  }

 private slots:
  void drain();

 private:
  struct Job {
    std::function<void()> run;
    bool* done = nullptr;  // null for a posted operation
  };

  void enqueue(Job job);
  // With the mutex held: appends a job and tells whether the UI thread needs a wake-up.
  bool push_locked(Job job);
  void wake();
  void run_latest(const std::shared_ptr<LatestSlot>& slot);
  void wait_for(const bool* done);

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Job> queue_;
  bool closed_ = false;
  std::size_t waiting_ = 0;
  // A drain is on its way or running, and takes every job queued until it ends.
  bool wake_posted_ = false;
};

}  // namespace quorvane
