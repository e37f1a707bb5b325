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

// Runs widget operations on the UI thread for the workers: each call queues
// one operation for the UI thread and waits until it has been carried out.
// Once closed, every waiting and every later call throws HandoffClosed, and
// an operation still queued at the close is dropped.
//
// The operations travel in a queue of our own under a mutex; Qt only gets a
// wake-up without data, so everything a worker hands over is ordered by that
// mutex.
class UiHandoff : public QObject {
  Q_OBJECT

 public:
  // Lives on the UI thread (the thread that creates it).
  UiHandoff() = default;

  // UI thread only.
  void close();

  // Worker threads only: calling this on the UI thread would wait forever.
  template <class Operation>
  auto call(Operation operation) -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    std::optional<Stored> value;
    std::exception_ptr failure;
    bool done = false;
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
    enqueue(std::function<void()>(std::ref(job)), &done);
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
    bool* done = nullptr;
  };

  void enqueue(std::function<void()> run, bool* done);
  void wait_for(const bool* done);

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Job> queue_;
  bool closed_ = false;
};

}  // namespace quorvane
