#include "app/ui_handoff.h"

#include <QMetaObject>

#include <chrono>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#define QUORVANE_CPU_RELAX() _mm_pause()
#else
#define QUORVANE_CPU_RELAX() ((void)0)
#endif

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Within a burst only, and only while the other side is on a processor: how
// long the UI thread looks for the worker's next operation, and a worker for
// its result, before either sleeps. The next row of a page is a JSON element
// away, a few microseconds, while each sleep costs a system call and a
// wake-up on both sides: the 500-page album walk took 0.28-0.30 s of CPU on
// loopback with these looks against 0.46-0.56 s with none, and about the
// same over a network (0.73-0.79 s against 0.67-0.76 s), where each page
// starts with both threads asleep and the first empty look ends them.
constexpr auto kBurstSpin = 50us;
// How long the UI thread waits for a worker's next operation that it was
// told follows, when that worker sleeps and must first be woken.
constexpr auto kBurstWait = 1ms;
// The longest the UI thread serves workers before its own events get a turn.
constexpr auto kDrainBudget = 4ms;

// Polls `ready` for at most `limit`; tells whether it came true.
template <class Ready>
bool spin_until(Ready ready, std::chrono::microseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (int round = 0; round < 32; ++round) {
      if (ready()) {
        return true;
      }
      QUORVANE_CPU_RELAX();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return ready();
    }
  }
}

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
  if (burst_waiting_) {
    next_queued_.notify_one();
  }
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

void UiHandoff::wait_for(const std::atomic<bool>* done, bool* parked, bool* spin_pays) {
  const auto settled = [&] { return done->load() || closed_.load(); };
  // A UI thread that is serving carries the operation out within
  // microseconds; one that sleeps in its event loop must first be woken, so
  // sleep too. So must one that still has to wake from its brief wait for
  // this operation, which may take longer than a look: then the rest of the
  // burst sleeps.
  if (several_cores_ && serving_.load() && (spin_pays == nullptr || *spin_pays)) {
    if (spin_until(settled, kBurstSpin) && done->load()) {
      return;
    }
    if (spin_pays != nullptr) {
      *spin_pays = false;
    }
  }
  std::unique_lock lock(mutex_);
  *parked = true;
  ++waiting_;
  finished_.wait(lock, settled);
  --waiting_;
  if (!done->load()) {
    throw HandoffClosed();
  }
}

void UiHandoff::drain() {
  const auto turn_ends = std::chrono::steady_clock::now() + kDrainBudget;
  serving_ = true;
  bool burst = false;  // the operation just carried out said another follows
  bool worker_awake = false;  // and its worker was looking for the result, not asleep
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      if (closed_) {
        break;
      }
      if (queue_.empty() && burst && worker_awake && several_cores_) {
        lock.unlock();
        spin_until([this] { return queued_.load() > 0 || closed_.load(); }, kBurstSpin);
        lock.lock();
      }
      if (queue_.empty() && burst && !closed_) {
        // A sleeping worker is being woken: wait for its next operation here,
        // where its hand-over wakes this thread, instead of in the event loop.
        burst_waiting_ = true;
        next_queued_.wait_for(lock, kBurstWait, [this] { return !queue_.empty() || closed_; });
        burst_waiting_ = false;
      }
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
      queued_ = queue_.size();
    }
    burst = job.more_follow;
    job.run();
    if (job.done == nullptr) {
      worker_awake = false;
      continue;  // posted: nobody waits for it
    }
    {
      const std::lock_guard lock(mutex_);
      // A close during the operation has already woken and released its
      // worker. Otherwise the worker's frame lives until `done` is set, and
      // a worker that spins may leave the moment it is.
      worker_awake = !closed_ && !*job.parked;
      if (!closed_) {
        job.done->store(true);
      }
    }
    if (!worker_awake) {
      finished_.notify_all();
    }
  }
  serving_ = false;
}

}  // namespace quorvane
