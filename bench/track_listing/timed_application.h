#pragma once

#include <QApplication>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::bench {

// What one kind of event cost the UI thread: deliveries to one class of
// receiver of one event type, counted at the outermost delivery only.
struct DeliveryCost {
  std::string receiver;  // class name, and the object name when it has one
  std::string event;
  std::size_t count = 0;
  double total_ms = 0;
  double longest_ms = 0;
  double longest_at_ms = 0;  // when the longest began, since start_recording()
  // UI-thread CPU time: a long delivery with little CPU was preempted, not busy.
  double longest_cpu_ms = 0;  // of the longest delivery
  double most_cpu_ms = 0;     // the most any one delivery used
  double total_cpu_ms = 0;
};

// The application, timing every event it delivers while recording: where
// the UI thread's time goes, and which delivery made a stall.
class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  void start_recording();
  void stop_recording();
  // The kinds whose single deliveries used the most CPU first.
  std::vector<DeliveryCost> costliest(std::size_t how_many) const;

 private:
  using Key = std::pair<const QObject*, int>;
  struct Tally {
    std::string receiver;
    std::size_t count = 0;
    double total_ms = 0;
    double longest_ms = 0;
    double longest_at_ms = 0;
    double longest_cpu_ms = 0;
    double most_cpu_ms = 0;
    double total_cpu_ms = 0;
  };

  void tally(Tally& entry, std::chrono::steady_clock::time_point began,
             std::chrono::steady_clock::time_point ended, double cpu_ms);

  bool recording_ = false;
  int depth_ = 0;
  std::chrono::steady_clock::time_point started_{};
  // By receiver and event type; receivers live as long as the window.
  std::map<Key, Tally> tallies_;
};

}  // namespace quorvane::bench
