// What the bar shows is posted, not waited for: a worker inside a transfer
// never stalls behind the UI thread nor wakes it for every value, the bar
// shows the newest snapshot, and an end is never overtaken by an older fill.
#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/bar/bar_mailbox.h"
#include "app/window/main_window.h"
#include "app/workers/ui_handoff.h"
#include "app/workers/window_ops.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Runs `body` on a worker thread and returns once it has ended, without
// pumping the UI thread's events meanwhile; false if it did not end within
// `limit`, which means it waited for the UI thread.
template <class Body>
bool ends_without_the_ui_thread(Body body, std::chrono::milliseconds limit = 5000ms) {
  std::atomic<bool> ended{false};
  std::jthread worker([&] {
    body();
    ended = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const bool in_time = ended;
  if (!in_time) {
    // Serve it, so the thread can be joined.
    const bool served = QTest::qWaitFor([&] { return ended.load(); }, 5000);
    EXPECT_TRUE(served);
  }
  return in_time;
}

QProgressBar* bar_of(MainWindow& window) { return window.findChild<QProgressBar*>(QStringLiteral("Progressbar1")); }

TEST(PostedProgress, AMailboxWakesTheBarOnceUntilItIsFoundEmpty) {
  BarMailbox mailbox;
  std::vector<bool> wakes;
  for (int value = 1; value <= 100; ++value) {
    BarSnapshot snapshot;
    snapshot.done = value;
    wakes.push_back(mailbox.put(snapshot));
  }
  EXPECT_EQ(std::count(wakes.begin(), wakes.end(), true), 1);
  EXPECT_TRUE(wakes.front());
  ASSERT_TRUE(mailbox.take().has_value());
  EXPECT_FALSE(mailbox.put(BarSnapshot{})) << "the bar looks again at its next tenth: no wake";
  EXPECT_EQ(mailbox.take()->done, 0);
  EXPECT_FALSE(mailbox.take().has_value());
  EXPECT_TRUE(mailbox.put(BarSnapshot{})) << "found empty: the bar sleeps, the next put wakes it";
}

TEST(PostedProgress, APostKeepsItsPlaceAmongBlockingOperations) {
  UiHandoff handoff;
  std::vector<std::string> order;
  std::atomic<bool> ended{false};
  std::jthread worker([&] {
    handoff.post([&] { order.push_back("bar 1"); });
    handoff.call([&] { order.push_back("log"); });
    handoff.post([&] { order.push_back("bar 2"); });
    handoff.call([&] { order.push_back("row"); });
    ended = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 5000));
  EXPECT_EQ(order, (std::vector<std::string>{"bar 1", "log", "bar 2", "row"}));
  handoff.close();
}

TEST(PostedProgress, PostAfterCloseFailsAndAQueuedPostNeverRuns) {
  UiHandoff handoff;
  bool ran = false;
  handoff.post([&] { ran = true; });
  handoff.close();
  EXPECT_THROW(handoff.post([&] { ran = true; }), HandoffClosed);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST(PostedProgress, TheWindowsProgressUpdatesDoNotWaitForTheUiThread) {
  MainWindow window;
  UiHandoff handoff;
  WindowOps ui(handoff, window, window.begin_action());
  EXPECT_TRUE(ends_without_the_ui_thread([&] {
    ui.set_progress(1, 4);
    ui.set_progress(4, 4);
  }));
  QProgressBar* bar = bar_of(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == bar->maximum(); }, 5000)) << bar->value();
  handoff.close();
}

// Fill and status travel as one snapshot: the failure comes with its fill.
TEST(PostedProgress, AnEndIsNeverOvertakenByAnOlderFill) {
  MainWindow window;
  UiHandoff handoff;
  WindowOps ui(handoff, window, window.begin_action());
  EXPECT_TRUE(ends_without_the_ui_thread([&] {
    ui.set_status({ProgressState::running, "下载 第2/4首"});
    ui.set_progress(1.9, 4);
    ui.set_progress(1, 4);  // the failed track's bytes were no part of the run
    ui.set_status({ProgressState::failed, "下载 第2/4首 失败：连接中断"});
  }));
  QProgressBar* bar = bar_of(window);
  ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->text() == QStringLiteral("下载 第2/4首 失败：连接中断"); }, 5000))
      << bar->text().toStdString();
  QTest::qWait(50);  // nothing older comes after it
  EXPECT_EQ(bar->value(), 250);
  EXPECT_EQ(bar->text().toStdString(), "下载 第2/4首 失败：连接中断");
  handoff.close();
}

// A worker that reports without pause: the bar takes its newest value at
// most ten times a second, and the last one shows.
TEST(PostedProgress, TheBarShowsAtMostTenSnapshotsASecond) {
  MainWindow window;
  UiHandoff handoff;
  WindowOps ui(handoff, window, window.begin_action());
  QProgressBar* bar = bar_of(window);
  int changes = 0;
  QObject::connect(bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
  std::atomic<bool> ended{false};
  const auto started = std::chrono::steady_clock::now();
  std::jthread worker([&] {
    for (int done = 1; done <= 1000; ++done) {
      ui.set_progress(done, 1000);
      std::this_thread::sleep_for(500us);
    }
    ended = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load() && bar->value() == 1000; }, 20000)) << bar->value();
  const auto tenths =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started) / 100ms;
  EXPECT_LE(changes, tenths + 2) << "over " << tenths << " tenths of a second";
  EXPECT_GT(changes, 1);
  handoff.close();
}

}  // namespace
}  // namespace quorvane
