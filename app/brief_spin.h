#pragma once

#include <chrono>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#define QUORVANE_CPU_RELAX() _mm_pause()
#else
#define QUORVANE_CPU_RELAX() ((void)0)
#endif

namespace quorvane {

// Polls `ready` for at most `limit` and tells whether it came true. Waking a
// sleeping thread costs tens of microseconds on a virtual machine, far more
// than a widget operation takes, so both sides of the hand-off look for a
// little while before they sleep.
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

// Takes `mutex`, trying for a moment before sleeping on it when `spin`:
// the other side of the hand-off holds it for a few instructions only, and
// a thread asleep on a mutex costs a system call to wake, more than the
// operation it waits for.
inline std::unique_lock<std::mutex> lock_soon(std::mutex& mutex, bool spin) {
  if (spin) {
    for (int round = 0; round < 256; ++round) {
      if (mutex.try_lock()) {
        return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
      }
      QUORVANE_CPU_RELAX();
    }
  }
  return std::unique_lock<std::mutex>(mutex);
}

}  // namespace quorvane
