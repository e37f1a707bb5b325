// The progress bar's updates are posted, not waited for: a worker inside a
// transfer never stalls behind the UI thread, only the newest value is
// shown, and the blocking operations keep their order around the posts.
#include <QCoreApplication>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/ui_handoff.h"
#include "app/window_ops.h"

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

TEST(PostedProgress, PostsDoNotWaitAndOnlyTheNewestRuns) {
  UiHandoff handoff;
  auto slot = std::make_shared<LatestSlot>();
  std::vector<int> shown;
  EXPECT_TRUE(ends_without_the_ui_thread([&] {
    for (int value = 1; value <= 100; ++value) {
      handoff.post_latest(slot, [&shown, value] { shown.push_back(value); });
    }
  }));
  EXPECT_TRUE(shown.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<int>{100});
  handoff.close();
}

TEST(PostedProgress, APostKeepsItsPlaceBeforeALaterBlockingOperation) {
  UiHandoff handoff;
  auto bar = std::make_shared<LatestSlot>();
  std::vector<std::string> order;
  std::atomic<bool> ended{false};
  std::jthread worker([&] {
    handoff.post_latest(bar, [&] { order.push_back("bar 1"); });
    handoff.call([&] { order.push_back("log"); });
    handoff.post_latest(bar, [&] { order.push_back("bar 2"); });
    handoff.post_latest(bar, [&] { order.push_back("bar 3"); });
    handoff.call([&] { order.push_back("row"); });
    ended = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 5000));
  // "bar 2" runs only when the UI thread got to it before "bar 3" replaced it.
  const std::vector<std::string> replaced{"bar 1", "log", "bar 3", "row"};
  const std::vector<std::string> both{"bar 1", "log", "bar 2", "bar 3", "row"};
  EXPECT_TRUE(order == replaced || order == both) << ::testing::PrintToString(order);
  handoff.close();
}

TEST(PostedProgress, PostAfterCloseFailsAndAQueuedPostNeverRuns) {
  UiHandoff handoff;
  auto slot = std::make_shared<LatestSlot>();
  bool ran = false;
  handoff.post_latest(slot, [&] { ran = true; });
  handoff.close();
  EXPECT_THROW(handoff.post_latest(slot, [&] { ran = true; }), HandoffClosed);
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
  auto* bar = window.findChild<QProgressBar*>(QStringLiteral("Progressbar1"));
  ASSERT_NE(bar, nullptr);
  // The bar shows at most ten changes a second: this one may wait for its turn.
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == bar->maximum(); }, 5000)) << bar->value();
  handoff.close();
}

}  // namespace
}  // namespace quorvane
