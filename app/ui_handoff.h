#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <exception>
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

// Runs widget operations on the UI thread for the workers: each call posts
// one closure to the UI thread and waits until it has been carried out.
// Once closed, every waiting and every later call throws HandoffClosed, and
// a closure that reaches the UI thread after the close does nothing.
class UiHandoff {
 public:
  explicit UiHandoff(QObject* ui_context) : context_(ui_context) {}
  UiHandoff(const UiHandoff&) = delete;
  UiHandoff& operator=(const UiHandoff&) = delete;

  // UI thread only.
  void close() {
    {
      const std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->woken.notify_all();
  }

  bool closed() const {
    const std::lock_guard lock(state_->mutex);
    return state_->closed;
  }

  // Worker threads only: calling this on the UI thread would wait forever.
  template <class Operation>
  auto call(Operation operation) -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    auto slot = std::make_shared<Slot<Result>>();
    {
      const std::lock_guard lock(state_->mutex);
      if (state_->closed) {
        throw HandoffClosed();
      }
    }
    QMetaObject::invokeMethod(
        context_.data(),
        [state = state_, slot, operation = std::move(operation)]() mutable {
          run_on_ui(*state, *slot, operation);
        },
        Qt::QueuedConnection);

    std::unique_lock lock(state_->mutex);
    state_->woken.wait(lock, [&] { return slot->done || state_->closed; });
    if (!slot->done) {
      throw HandoffClosed();
    }
    if (slot->failure) {
      std::rethrow_exception(slot->failure);
    }
    if constexpr (!std::is_void_v<Result>) {
      return std::move(*slot->value);
    }
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable woken;
    bool closed = false;
  };

  template <class Result>
  struct Slot {
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<Result>, char, Result>> value;
  };

  template <class Result, class Operation>
  static void run_on_ui(State& state, Slot<Result>& slot, Operation& operation) {
    {
      const std::lock_guard lock(state.mutex);
      if (state.closed) {
        return;
      }
    }
    // Only the UI thread touches the slot's value before `done` is set.
    try {
      if constexpr (std::is_void_v<Result>) {
        operation();
      } else {
        slot.value.emplace(operation());
      }
    } catch (...) {
      slot.failure = std::current_exception();
    }
    {
      const std::lock_guard lock(state.mutex);
      slot.done = true;
    }
    state.woken.notify_all();
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
  QPointer<QObject> context_;
};

}  // namespace quorvane
