#pragma once
// What the bar read at one moment during a download, and how its speed and
// times left compare with a line of known speed: shared by the window's
// tests here and by the same window's test under Wine.
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace quorvane::test {

struct BarReading {
  using Clock = std::chrono::steady_clock;
  static constexpr double kMiB = 1024.0 * 1024.0;

  Clock::time_point at;
  QString text;

  std::optional<double> number(const char* pattern) const {
    const QRegularExpressionMatch match = QRegularExpression(QString::fromUtf8(pattern)).match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
  }
  // In bytes a second.
  std::optional<double> speed() const {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("  (\\d+\\.\\d) (KB|MB)/s")).match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble() * (match.captured(2) == QLatin1String("MB") ? kMiB : 1024);
  }
  std::optional<double> received_mb() const { return number(" (\\d+\\.\\d)/\\d+\\.\\d MB"); }
  // "本首剩余 N 秒" or "本首剩余 M 分 S 秒", in seconds.
  std::optional<double> track_left() const {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("本首剩余 (?:(\\d+) 分 )?(\\d+) 秒")).match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble() * 60 + match.captured(2).toDouble();
  }
  bool estimated() const { return text.contains(QStringLiteral("全部剩余约 ")); }
  bool of_track(int task, int tasks) const {
    return text.startsWith(QStringLiteral("下载 第%1/%2首").arg(task).arg(tasks));
  }
};

// Readings every few tens of milliseconds of three tracks downloaded at
// `rate` bytes a second, the second one at least 8 MB: every speed shown is
// within 20 % of the rate, the second track's time left within 20 % of the
// truth from a quarter of it on, and the selection's estimate shows from the
// second track on, never during the first.
inline void expect_speed_and_times_left(const std::vector<BarReading>& readings, double rate) {
  std::optional<BarReading::Clock::time_point> second_done;
  for (const BarReading& r : readings) {
    if (!second_done && r.of_track(3, 3)) second_done = r.at;
  }
  ASSERT_TRUE(second_done) << "the bar never showed the third track";
  int speeds = 0;
  int lefts = 0;
  int estimates = 0;
  for (const BarReading& r : readings) {
    SCOPED_TRACE(r.text.toStdString());
    if (const auto speed = r.speed()) {
      ++speeds;
      EXPECT_NEAR(*speed, rate, 0.2 * rate);
    }
    if (r.of_track(1, 3)) {
      EXPECT_FALSE(r.estimated()) << "nothing done yet to estimate from";
    }
    if (!r.of_track(2, 3) || !r.received_mb()) continue;
    estimates += r.estimated() ? 1 : 0;
    // From a quarter of the track on, while the truth is long enough for
    // whole seconds to tell 20 % apart.
    const double truth = std::chrono::duration<double>(*second_done - r.at).count();
    if (*r.received_mb() >= 2.0 && truth >= 4.5 && r.track_left()) {
      ++lefts;
      EXPECT_NEAR(*r.track_left(), truth, 0.2 * truth);
    }
  }
  EXPECT_GT(speeds, 50);
  EXPECT_GT(lefts, 10);
  EXPECT_GT(estimates, 100) << "the second track's readings give the selection's time left";
}

}  // namespace quorvane::test
