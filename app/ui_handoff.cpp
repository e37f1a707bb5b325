#include "app/ui_handoff.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/brief_spin.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// How long the UI thread stays for a further operation once the queue is
// empty: a worker's next row comes within microseconds, its next page
// within a few hundred. Staying takes a processor from that page's request
// on a two-core machine, but waking a sleeping UI thread for the page's
// first row cost more in every run we compared.
constexpr auto kUiLinger = 2000us;
// How long a worker looks for its result before it sleeps: enough for a UI
// thread that has to wake up first.
constexpr auto kWorkerSpin = 250us;
// The longest the UI thread serves workers before its own events get a turn.
constexpr auto kDrainBudget = 4ms;

}  // namespace

void UiHandoff::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
    queued_ = 0;
  }
  finished_.notify_all();
}

bool UiHandoff::push_locked(Job job) {
  if (closed_) {
    throw HandoffClosed();
  }
  queue_.push_back(std::move(job));
  queued_ = queue_.size();
  const bool needs_wake = !wake_posted_;
  wake_posted_ = true;
  return needs_wake;
}

void UiHandoff::wake() {
  QMetaObject::invokeMethod(this, &UiHandoff::drain, Qt::QueuedConnection);
}

void UiHandoff::enqueue(std::function<void()> run, std::atomic<bool>* done) {
  bool needs_wake = false;
  {
    const auto lock = lock_soon(mutex_, several_cores_);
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
    const auto lock = lock_soon(mutex_, several_cores_);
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

void UiHandoff::wait_for(const std::atomic<bool>* done) {
  const bool settled =
      spin_until([&] { return done->load() || closed_.load(); }, several_cores_ ? kWorkerSpin : 0us);
  if (settled && done->load()) {
    return;
  }
  std::unique_lock lock(mutex_);
  ++waiting_;
  finished_.wait(lock, [&] { return done->load() || closed_.load(); });
  --waiting_;
  if (!done->load()) {
    throw HandoffClosed();
  }
}

void UiHandoff::drain() {
  const auto turn_ends = std::chrono::steady_clock::now() + kDrainBudget;
  for (;;) {
    Job job;
    {
      std::unique_lock lock = lock_soon(mutex_, several_cores_);
      if (closed_) {
        return;
      }
      if (queue_.empty()) {
        lock.unlock();
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            turn_ends - std::chrono::steady_clock::now());
        spin_until([this] { return queued_.load() > 0 || closed_.load(); },
                   several_cores_ ? std::clamp(left, 0us, kUiLinger) : 0us);
        lock = lock_soon(mutex_, several_cores_);
        if (closed_) {
          return;
        }
        if (queue_.empty()) {
          wake_posted_ = false;  // the next operation brings a wake-up of its own
          return;
        }
      }
      if (std::chrono::steady_clock::now() >= turn_ends) {
        // The window paints and takes input in between; the rest keeps its
        // place and this drain's wake-up.
        lock.unlock();
        wake();
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      queued_ = queue_.size();
    }
    job.run();
    if (job.done == nullptr) {
      continue;  // posted: nobody waits for it
    }
    {
      const auto lock = lock_soon(mutex_, several_cores_);
      // A close during the operation has already woken and released its worker.
      if (!closed_) {
        job.done->store(true);
      }
    }
    finished_.notify_all();
  }
}

}  // namespace quorvane
