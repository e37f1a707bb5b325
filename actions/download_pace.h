#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace quorvane {

// How fast a download goes and how long it still takes, from the bytes of
// its tracks and the times they arrived at: the speed over the last few
// seconds, so that it neither jumps with each burst nor keeps a good figure
// through a stall; the time left of a track from its length; and of the
// whole selection from the tracks done so far. Times come from the caller.
class DownloadPace {
 public:
  using Clock = std::chrono::steady_clock;

  // The speed is the average over this span of the newest samples.
  static constexpr auto kWindow = std::chrono::seconds(5);
  // Less than this of samples says too little to show a speed at all.
  static constexpr auto kLeast = std::chrono::seconds(1);

  void track_begins(Clock::time_point now);
  // The current track's bytes so far, of its whole body: a count smaller
  // than the last one is an attempt that started over.
  void arrived(std::int64_t received, Clock::time_point now);
  // A wait before another attempt: the speed starts afresh after it.
  void pause();
  void track_ends(Clock::time_point now);

  std::optional<double> bytes_per_second(Clock::time_point now) const;
  // Of a track of `length` bytes (< 0: not known) at the current speed.
  std::optional<Clock::duration> track_left(std::int64_t length, Clock::time_point now) const;
  // Of the current track and `after` more, each taking as long as the
  // tracks done took on average; none before the first is done.
  std::optional<Clock::duration> selection_left(std::size_t after, std::int64_t length, Clock::time_point now) const;

 private:
  struct Sample {
    Clock::time_point at;
    std::int64_t bytes;  // arrived in the run by then
  };

  std::deque<Sample> samples_;
  std::int64_t arrived_ = 0;      // in the run, every attempt's bytes
  std::int64_t track_bytes_ = 0;  // of the current track, as last told
  Clock::time_point track_began_{};
  Clock::duration done_time_{};
  std::size_t done_tracks_ = 0;
};

}  // namespace quorvane
