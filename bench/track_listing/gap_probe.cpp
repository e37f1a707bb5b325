/*
 * Measures how evenly a Qt timer fires. Each tick compares the wall clock and the thread's CPU
 * clock with the previous tick's readings, stores the gap and updates the extremes. start clears
 * earlier results, and they stay readable after stop.
 */
#include "bench/track_listing/gap_probe.h"

#include <time.h>

namespace quorvane::bench {
namespace {

// The clock counts the calling thread alone, so readings compare only when taken on the same
// thread.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

GapProbe::GapProbe(std::chrono::milliseconds interval, double stall_ms) : stall_ms_(stall_ms) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void GapProbe::start() {
  gaps_ms_.clear();
  stalls_.clear();
  longest_ = {};
  busiest_ = {};
  ticked_ = false;
  // Room for 65536 gaps keeps the vector from reallocating, and so disturbing the timing, before
  // that many ticks.
  gaps_ms_.reserve(1 << 16);
  started_ = std::chrono::steady_clock::now();
  timer_.start();
}

void GapProbe::stop() { timer_.stop(); }

void GapProbe::tick() {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = thread_cpu_ms();
  // The first tick has no predecessor and only sets the baseline.
  if (ticked_) {
    // Ticks at 40 ms and 60 ms after the start give at_ms 40 and gap_ms 20: a gap is placed by its
    // beginning.
    const Stall gap{ms_between(started_, last_wall_), ms_between(last_wall_, wall), cpu - last_cpu_ms_};
    gaps_ms_.push_back(gap.gap_ms);
    if (gap.gap_ms > stall_ms_) {
      stalls_.push_back(gap);
    }
    if (gap.gap_ms > longest_.gap_ms) {
      longest_ = gap;
    }
    if (gap.cpu_ms > busiest_.cpu_ms) {
      busiest_ = gap;
    }
  }
  ticked_ = true;
  last_wall_ = wall;
  last_cpu_ms_ = cpu;
}

}  // namespace quorvane::bench
