#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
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
// mutex. Both sides sleep while they wait for the network, the disk or each
// other, with one exception: within a burst, when a worker says more follow
// (the next row of the same page is microseconds away). A worker looks for
// its result for a moment while the UI thread is serving; the UI thread
// looks for the next operation for a moment only while that worker was
// looking for its result, not sleeping, and otherwise waits for it on a
// condition, briefly, rather than going back to its event loop. A worker
// whose look came up empty (the UI thread was still being woken) sleeps for
// the rest of its burst, so where wake-ups are slow, as over a network where
// every page starts with both threads asleep, a page costs one empty look.
// The UI thread returns to its events at least every few milliseconds.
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
  // `more_follow`: the worker hands over its next operation as soon as this
  // one returns, with no request or file in between. `spin_pays`, when
  // given, is the worker's own record of whether looking for results pays
  // within its current burst: a look that came up empty clears it, and the
  // worker sleeps from then on until it sets it again.
  template <class Operation>
  auto call(Operation operation, bool more_follow = false, bool* spin_pays = nullptr)
      -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    std::optional<Stored> value;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    bool parked = false;  // under the mutex: the worker sleeps until `done`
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
    enqueue(Job{std::function<void()>(std::ref(job)), &done, &parked, more_follow});
    wait_for(&done, &parked, spin_pays);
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
    std::atomic<bool>* done = nullptr;  // null for a posted operation
    bool* parked = nullptr;
    bool more_follow = false;
  };

  void enqueue(Job job);
  // With the mutex held: appends a job and tells whether the UI thread needs a wake-up.
  bool push_locked(Job job);
  void wake();
  void run_latest(const std::shared_ptr<LatestSlot>& slot);
  void wait_for(const std::atomic<bool>* done, bool* parked, bool* spin_pays);

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  // Within a burst the UI thread waits here for the next operation.
  std::condition_variable next_queued_;
  bool burst_waiting_ = false;
  std::deque<Job> queue_;
  // The queue's length and the close, also read without the mutex while spinning.
  std::atomic<std::size_t> queued_{0};
  std::atomic<bool> closed_{false};
  // The UI thread is inside a drain: awake, or about to be woken by the next operation.
  std::atomic<bool> serving_{false};
  std::size_t waiting_ = 0;
  // A drain is on its way or running, and takes every job queued until it ends.
  bool wake_posted_ = false;
  // On a single processor, a thread that spins only keeps the one it waits for from running.
  const bool several_cores_ = std::thread::hardware_concurrency() > 1;
};

}  // namespace quorvane
