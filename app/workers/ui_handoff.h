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
#include <stop_token>
#include <type_traits>
#include <utility>

namespace quorvane {

class HandoffClosed : public std::runtime_error {
 public:
  HandoffClosed() : std::runtime_error("the window has closed") {}
};

// The hand-off of a worker that the user stopped: it fails as after a close,
// for that worker alone.
class HandoffStopped : public std::runtime_error {
 public:
  HandoffStopped() : std::runtime_error("the action was stopped") {}
};

// Runs widget operations on the UI thread for the workers: each call queues
// one operation and waits until the UI thread has carried it out; post()
// queues one without waiting. Operations run in the order they were handed
// over. Once closed, every waiting and every later call throws
// HandoffClosed, and an operation still queued is dropped. A worker whose
// stop token is triggered is treated the same way, alone: its waiting and
// later calls throw HandoffStopped and its queued operations never run.
//
// The operations travel in one queue under one mutex, and the workers wait
// on one condition; Qt only gets a wake-up without data. An operation's
// result lives in a state that the queued job and the waiting worker share,
// so a worker that a close or a stop releases while its operation still
// runs (one that pumps events may see the close) leaves nothing dangling.
class UiHandoff : public QObject {
  Q_OBJECT

 public:
  // Lives on the UI thread (the thread that creates it).
  UiHandoff() = default;

  // UI thread only.
  void close();

  // Any thread. Queues `operation` and returns at once. Throws HandoffClosed
  // once closed, HandoffStopped once `stop` is triggered. `operation` runs on
  // the UI thread and must not throw.
  void post(std::function<void()> operation, std::stop_token stop = {});

  // How many workers wait right now for an operation to be carried out
  // (what a close has to wake).
  std::size_t waiting() const;

  // Worker threads only: calling this on the UI thread would wait forever.
  template <class Operation>
  auto call(Operation operation, std::stop_token stop = {}) -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    auto outcome = std::make_shared<Outcome<Stored>>();
    enqueue(Job{[outcome, operation = std::move(operation)]() mutable {
                  try {
                    if constexpr (std::is_void_v<Result>) {
                      operation();
                      outcome->value.emplace(true);
                    } else {
                      outcome->value.emplace(operation());
                    }
                  } catch (...) {
                    outcome->failure = std::current_exception();
                  }
                },
                outcome, stop});
    wait_for(*outcome, stop);
    if (outcome->failure) {
      std::rethrow_exception(outcome->failure);
    }
    if constexpr (!std::is_void_v<Result>) {
      return std::move(*outcome->value);
    }
  }

 private slots:
  void drain();

 private:
  // What the waiting worker reads once `done` is set under the mutex.
  struct Settled {
    bool done = false;
  };
  template <class Stored>
  struct Outcome : Settled {
    std::optional<Stored> value;
    std::exception_ptr failure;
  };
  struct Job {
    std::function<void()> run;
    std::shared_ptr<Settled> settled;  // null for a posted operation
    std::stop_token stop;
  };

  void enqueue(Job job);
  // Throws HandoffClosed, or HandoffStopped when the worker of `stop` was stopped.
  void wait_for(const Settled& settled, const std::stop_token& stop);

  mutable std::mutex mutex_;
  // Waited on by the workers: an operation carried out, the close, a stop.
  std::condition_variable_any finished_;
  std::deque<Job> queue_;
  bool closed_ = false;
  std::size_t waiting_ = 0;
  // A drain is on its way or running, and takes every job queued until it ends.
  bool wake_posted_ = false;
};

}  // namespace quorvane
