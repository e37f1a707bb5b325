/*
 * Keeps a running byte count and a short queue of timed samples, from which it works out the speed
 * and the time left. Each track is bracketed by track_begins and track_ends; their times add up to
 * the average that the selection's estimate rests on. Samples outlive a track, so the speed
 * carries over to the next.
 */
#include "actions/download_pace.h"

#include <algorithm>

namespace quorvane {

void DownloadPace::track_begins(Clock::time_point now) {
  track_began_ = now;
  track_bytes_ = 0;
}

void DownloadPace::arrived(std::int64_t received, Clock::time_point now) {
  // Counts of 300, 500, then 100 add 300, 200 and 100: the drop marks a fresh attempt, whose bytes
  // all count as new.
  arrived_ += received >= track_bytes_ ? received - track_bytes_ : received;
  track_bytes_ = received;
  samples_.push_back({now, arrived_});
  // Keep one sample at or before the window's start: the speed spans the
  // whole window, a stall in it included.
  while (samples_.size() > 2 && samples_[1].at <= now - kWindow) samples_.pop_front();
}

void DownloadPace::pause() { samples_.clear(); }

void DownloadPace::track_ends(Clock::time_point now) {
  done_time_ += now - track_began_;
  ++done_tracks_;
}

std::optional<double> DownloadPace::bytes_per_second(Clock::time_point now) const {
  if (samples_.empty()) return std::nullopt;
  const Sample& first = samples_.front();
  // Measured up to `now`, not to the newest sample, so the speed falls while nothing arrives.
  const std::chrono::duration<double> span = now - first.at;
  if (span < kLeast) return std::nullopt;
  return static_cast<double>(arrived_ - first.bytes) / span.count();
}

std::optional<DownloadPace::Clock::duration> DownloadPace::track_left(std::int64_t length,
                                                                      Clock::time_point now) const {
  const std::optional<double> speed = bytes_per_second(now);
  if (length < 0 || !speed || *speed <= 0) return std::nullopt;
  const double seconds = static_cast<double>(std::max<std::int64_t>(length - track_bytes_, 0)) / *speed;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::optional<DownloadPace::Clock::duration> DownloadPace::selection_left(std::size_t after, std::int64_t length,
                                                                          Clock::time_point now) const {
  if (done_tracks_ == 0) return std::nullopt;
  const Clock::duration per_track = done_time_ / static_cast<Clock::rep>(done_tracks_);
  // Without a speed, the average less the time already spent stands in. With 30 s per track, 10 s
  // spent and 3 more to come, the result is 90 + 20 = 110 s.
  const Clock::duration current =
      track_left(length, now).value_or(std::max(per_track - (now - track_began_), Clock::duration::zero()));
  return per_track * static_cast<Clock::rep>(after) + current;
}

}  // namespace quorvane
