// What the bar says of a download's pace: the units of its figures, and a
// speed over the last seconds that neither jumps nor outlives a stall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/download_pace.h"
#include "actions/progress_texts.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Clock = DownloadPace::Clock;

TEST(PaceTexts, ReadInTheUnitThatReadsBest) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {speed_text(0), "0.0 KB/s"},
      {speed_text(300), "0.3 KB/s"},
      {speed_text(512 * 1024), "512.0 KB/s"},
      {speed_text(999.9 * 1024), "999.9 KB/s"},
      {speed_text(999.96 * 1024), "1.0 MB/s"},  // never "1000.0 KB/s"
      {speed_text(2.14 * 1024 * 1024), "2.1 MB/s"},
      {speed_text(12.5 * 1024 * 1024 + 1), "12.5 MB/s"},
      {bytes_text(12'897'485, 20 * 1024 * 1024), "12.3/20.0 MB"},
      {bytes_text(12'897'485, -1), "12.3 MB"},
      {track_left_text(0s), "本首剩余 1 秒"},
      {track_left_text(59s), "本首剩余 59 秒"},
      {track_left_text(185s), "本首剩余 3 分 5 秒"},
      {track_left_text(3720s), "本首剩余 1 小时 2 分"},
      {selection_left_text(3s), "全部剩余约 10 秒"},
      {selection_left_text(41s), "全部剩余约 50 秒"},
      {selection_left_text(50s), "全部剩余约 1 分钟"},
      {selection_left_text(4min + 20s), "全部剩余约 4 分钟"},
      {selection_left_text(4min + 31s), "全部剩余约 5 分钟"},
      {selection_left_text(2h), "全部剩余约 2 小时"},
      {selection_left_text(1h + 20min + 10s), "全部剩余约 1 小时 20 分钟"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// One track of `length` bytes at `rate` bytes a second, sampled every
// tenth of a second from `start` for `span`.
Clock::time_point feed(DownloadPace& pace, Clock::time_point start, Clock::duration span, double rate,
                       std::int64_t from = 0) {
  Clock::time_point now = start;
  for (; now <= start + span; now += 100ms) {
    const std::chrono::duration<double> elapsed = now - start;
    pace.arrived(from + static_cast<std::int64_t>(elapsed.count() * rate), now);
  }
  return now - 100ms;
}

TEST(DownloadPace, AveragesTheLastSecondsAndFallsThroughAStall) {
  DownloadPace pace;
  const Clock::time_point start{};
  pace.track_begins(start);
  pace.arrived(0, start);
  EXPECT_FALSE(pace.bytes_per_second(start + 500ms)) << "half a second says too little";
  Clock::time_point now = feed(pace, start, 8s, 1'000'000);
  ASSERT_TRUE(pace.bytes_per_second(now));
  EXPECT_NEAR(*pace.bytes_per_second(now), 1'000'000, 1);
  // 20 MB long, 8 MB in: 12 s left at this speed.
  EXPECT_NEAR(std::chrono::duration<double>(*pace.track_left(20'000'000, now)).count(), 12.0, 0.01);
  EXPECT_FALSE(pace.track_left(-1, now)) << "no length, no time left";

  // The line stalls: the same count, told once a second as the transfer tells it.
  std::vector<double> speeds;
  for (int second = 1; second <= 5; ++second) {
    pace.arrived(8'000'000, now + std::chrono::seconds(second));
    speeds.push_back(*pace.bytes_per_second(now + std::chrono::seconds(second)));
  }
  for (std::size_t i = 1; i < speeds.size(); ++i) EXPECT_LT(speeds[i], speeds[i - 1]) << i;
  EXPECT_LT(speeds[2], 700'000) << "3 s into the stall";
  EXPECT_EQ(speeds.back(), 0) << "the window holds nothing but the stall";
  EXPECT_FALSE(pace.track_left(20'000'000, now + 5s)) << "at no speed no time is promised";
}

TEST(DownloadPace, StartsAfreshAfterAWaitAndAcrossAttempts) {
  DownloadPace pace;
  const Clock::time_point start{};
  pace.track_begins(start);
  Clock::time_point now = feed(pace, start, 3s, 4'000'000);
  pace.pause();
  EXPECT_FALSE(pace.bytes_per_second(now + 10s)) << "a wait shows no speed";
  // The attempt after the wait starts over from nothing, at half the pace.
  now = feed(pace, now + 10s, 3s, 2'000'000);
  EXPECT_NEAR(*pace.bytes_per_second(now), 2'000'000, 1);
}

TEST(DownloadPace, EstimatesTheSelectionFromTheTracksDone) {
  DownloadPace pace;
  Clock::time_point now{};
  EXPECT_FALSE(pace.selection_left(9, -1, now)) << "nothing done, nothing to estimate from";
  for (int track = 0; track < 2; ++track) {  // two tracks of 10 s each
    pace.track_begins(now);
    now = feed(pace, now, 10s, 1'000'000);
    pace.track_ends(now);
  }
  pace.track_begins(now);
  now = feed(pace, now, 4s, 1'000'000);
  // The third of ten, 4 MB of 10 MB in: 6 s left of it, then seven of 10 s.
  const double left = std::chrono::duration<double>(*pace.selection_left(7, 10'000'000, now)).count();
  EXPECT_NEAR(left, 6 + 7 * 10, 0.01);
  // Without its length the current track takes the average too.
  const double unknown = std::chrono::duration<double>(*pace.selection_left(7, -1, now)).count();
  EXPECT_NEAR(unknown, 6 + 7 * 10, 0.01);
}

}  // namespace
}  // namespace quorvane
