/*
 * Times event deliveries by overriding QApplication's notify. While recording is on, each
 * outermost delivery is added to a tally keyed by receiver and event type, and costliest later
 * turns the tallies into a sorted list. Deliveries are passed on to Qt whether or not they are
 * recorded.
 */
#include "bench/track_listing/timed_application.h"

#include <QEvent>
#include <QMetaEnum>

#include <time.h>

#include <algorithm>

namespace quorvane::bench {
namespace {

double ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Types without an enum name, such as those an application registers, are shown by number.
std::string event_name(int type) {
  const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
  return name ? name : "event " + std::to_string(type);
}

std::string receiver_name(const QObject* receiver) {
  std::string name = receiver->metaObject()->className();
  if (!receiver->objectName().isEmpty()) {
    name += " \"" + receiver->objectName().toStdString() + "\"";
  }
  return name;
}

}  // namespace

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  // A delivery made from within another is already part of the outer one's time, so tallying it
  // too would count that time twice.
  if (!recording_ || depth_ > 0) {
    return QApplication::notify(receiver, event);
  }
  // The receiver may be gone once the event is delivered (a deferred delete).
  const int type = static_cast<int>(event->type());
  const bool deleting = type == QEvent::DeferredDelete;
  // Stays null for deferred deletes, which are delivered but not tallied.
  Tally* entry = nullptr;
  if (!deleting) {
    const auto [found, added] = tallies_.try_emplace({receiver, type});
    if (added) {
      // The name is stored before delivery because the receiver may no longer exist when the
      // results are listed.
      found->second.receiver = receiver_name(receiver);
    }
    // Nested deliveries return early and leave the map alone, so this pointer holds during the
    // call. start_recording clears the map and must not run inside a recorded delivery.
    entry = &found->second;
  }
  const double cpu_began = thread_cpu_ms();
  const auto began = std::chrono::steady_clock::now();
  ++depth_;
  const bool handled = QApplication::notify(receiver, event);
  --depth_;
  if (entry) {
    const auto ended = std::chrono::steady_clock::now();
    tally(*entry, began, ended, thread_cpu_ms() - cpu_began);
  }
  return handled;
}

void TimedApplication::tally(Tally& entry, std::chrono::steady_clock::time_point began,
                             std::chrono::steady_clock::time_point ended, double cpu_ms) {
  const double ms = ms_between(began, ended);
  ++entry.count;
  entry.total_ms += ms;
  entry.total_cpu_ms += cpu_ms;
  entry.most_cpu_ms = std::max(entry.most_cpu_ms, cpu_ms);
  // Longest wall time and most CPU may come from different deliveries. After one of 10 ms wall
  // with 2 ms CPU and one of 6 ms with 5 ms CPU, longest_ms is 10, longest_cpu_ms 2 and
  // most_cpu_ms 5.
  if (ms > entry.longest_ms) {
    entry.longest_ms = ms;
    entry.longest_at_ms = ms_between(started_, began);
    entry.longest_cpu_ms = cpu_ms;
  }
}

void TimedApplication::start_recording() {
  tallies_.clear();
  started_ = std::chrono::steady_clock::now();
  recording_ = true;
}

// The tallies remain for costliest until the next start_recording.
void TimedApplication::stop_recording() { recording_ = false; }

std::vector<DeliveryCost> TimedApplication::costliest(std::size_t how_many) const {
  std::vector<DeliveryCost> costs;
  for (const auto& [key, entry] : tallies_) {
    costs.push_back({entry.receiver, event_name(key.second), entry.count, entry.total_ms,
                     entry.longest_ms, entry.longest_at_ms, entry.longest_cpu_ms, entry.most_cpu_ms,
                     entry.total_cpu_ms});
  }
  std::sort(costs.begin(), costs.end(),
            [](const DeliveryCost& a, const DeliveryCost& b) { return a.most_cpu_ms > b.most_cpu_ms; });
  // Taking the smaller count keeps resize from padding a short list with empty entries.
  costs.resize(std::min(costs.size(), how_many));
  return costs;
}

}  // namespace quorvane::bench
