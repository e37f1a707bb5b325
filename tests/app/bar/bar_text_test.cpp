// What the bar gives up when its text does not fit: the estimate first, then
// the time left, the speed and the bytes; never the step or the notes.
#include <QProgressBar>

#include <gtest/gtest.h>

#include "actions/progress_texts.h"
#include "app/bar/bar_text.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

TEST(BarText, DropsTheEstimateFirstAndNeverTheStep) {
  const BarText parts{QStringLiteral("下载 第3/45首"),
                      {QStringLiteral(" 12.3/20.0 MB"), QStringLiteral("  2.1 MB/s"), QStringLiteral("  本首剩余 4 秒"),
                       QStringLiteral("  全部剩余约 4 分钟")},
                      QStringLiteral("（另有1项进行中）")};
  // One unit a character, "…" for a cut.
  const auto width = [](const QString& text) { return static_cast<int>(text.size()); };
  const auto elide = [](const QString& text, int room) { return text.left(room - 1) + QChar(0x2026); };
  ASSERT_EQ(width(whole_text(parts)), 65);
  struct Case {
    int room;
    QString shown;
  };
  const QString all =
      QStringLiteral("下载 第3/45首 12.3/20.0 MB  2.1 MB/s  本首剩余 4 秒  全部剩余约 4 分钟  （另有1项进行中）");
  const QString no_estimate = QStringLiteral("下载 第3/45首 12.3/20.0 MB  2.1 MB/s  本首剩余 4 秒  （另有1项进行中）");
  const QString no_left = QStringLiteral("下载 第3/45首 12.3/20.0 MB  2.1 MB/s  （另有1项进行中）");
  const QString bytes = QStringLiteral("下载 第3/45首 12.3/20.0 MB  （另有1项进行中）");
  const QString bare = QStringLiteral("下载 第3/45首  （另有1项进行中）");
  const std::vector<Case> cases = {
      {65, all},         {64, no_estimate},
      {53, no_estimate}, {52, no_left},
      {43, no_left},     {42, bytes},
      {33, bytes},       {32, bare},
      {20, bare},        {19, QStringLiteral("下载 第3/45首  （另有1项进行…")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_text(parts, c.room, width, elide), c.shown) << c.room;
  }
  const BarText alone{QStringLiteral("下载 第3/45首"), {QStringLiteral(" 1.0 MB")}, {}};
  EXPECT_EQ(whole_text(alone), QStringLiteral("下载 第3/45首 1.0 MB"));
  EXPECT_EQ(fitted_text(alone, 10, width, elide), QStringLiteral("下载 第3/45首"));
}

class BarTextOnTheBar : public AppFixture {};

// The longest download text there is, beside another action, with the
// window's own font: the step and the note stay, and the text fits.
TEST_F(BarTextOnTheBar, TheLongestDownloadTextKeepsItsStepAndFits) {
  const int other = window().begin_action();
  const int action = window().begin_action();
  const ProgressStatus status{
      ProgressState::running,
      download_text(99999, 99999),
      true,
      {" " + bytes_text(99'999'000'000, 99'999'000'000), "  " + speed_text(999.9 * 1024),
       "  " + track_left_text(std::chrono::hours(99)), "  " + selection_left_text(std::chrono::hours(9999))}};
  window().show_status(action, status);
  auto* bar = widget<QProgressBar>("Progressbar1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->text().startsWith(QString::fromStdString(status.text)); }, 5000));
  const QString shown = bar->text();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("（另有1项进行中）"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QChar(0x2026))) << "nothing is cut: whole parts go";
  EXPECT_LT(bar->fontMetrics().horizontalAdvance(shown), bar->contentsRect().width() - 24);
  EXPECT_TRUE(bar->accessibleDescription().contains(QStringLiteral("全部剩余约 9999 小时")))
      << "a screen reader gets it all";
  window().show_status(action, {ProgressState::done, ""});
  window().show_status(other, {ProgressState::done, ""});
}

}  // namespace
}  // namespace quorvane::test
