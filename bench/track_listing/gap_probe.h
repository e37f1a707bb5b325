#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

namespace quorvane::bench {

// A gap between two timer ticks longer than one frame, with the CPU time the
// UI thread itself used during it: close to the gap means the UI thread was
// busy; far below it means it was waiting or not scheduled.
struct Stall {
  double at_ms = 0;   // since start()
  double gap_ms = 0;
  double cpu_ms = 0;
};

// Ticks as often as it can (a precise timer every `interval`) on the UI
// thread; the gaps between ticks are how long the UI could not respond.
class GapProbe : public QObject {
 public:
  GapProbe(std::chrono::milliseconds interval, double stall_ms);

  void start();
  void stop();

  const std::vector<double>& gaps_ms() const { return gaps_ms_; }
  const std::vector<Stall>& stalls() const { return stalls_; }
  const Stall& longest() const { return longest_; }
  // The gap in which the UI thread itself was busy longest.
  const Stall& busiest() const { return busiest_; }

 private:
  void tick();

  QTimer timer_;
  double stall_ms_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point last_wall_{};
  double last_cpu_ms_ = 0;
  bool ticked_ = false;
  std::vector<double> gaps_ms_;
  std::vector<Stall> stalls_;
  Stall longest_;
  Stall busiest_;
};

}  // namespace quorvane::bench
