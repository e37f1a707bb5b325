// The hand-off's close and stop: a worker released while its operation
// still runs on the UI thread leaves nothing behind that the operation
// writes into, and a stopped worker fails alone, at once.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "app/workers/ui_handoff.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// The operation pumps events, as a dialog or a nested loop does, and the
// window closes meanwhile: its worker is released and ends before the
// operation returns its result.
TEST(HandoffWait, ACloseWhileAnOperationRunsReleasesItsWorker) {
  UiHandoff handoff;
  std::atomic<bool> ended{false};
  std::atomic<bool> closed_seen{false};
  std::jthread worker([&] {
    try {
      handoff.call([&] {
        handoff.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
        return std::string(1 << 20, 'x');  // written after its worker is gone
      });
    } catch (const HandoffClosed&) {
      closed_seen = true;
    }
    ended = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
  worker.join();
  EXPECT_TRUE(closed_seen);
}

TEST(HandoffWait, AStoppedWorkerFailsAtOnceAndAloneAndItsOperationNeverRuns) {
  UiHandoff handoff;
  std::stop_source stopped;
  std::atomic<int> stopped_ran{0};
  std::atomic<int> other_ran{0};
  std::atomic<bool> stop_seen{false};
  std::jthread first([&] {
    try {
      handoff.call([&] { ++stopped_ran; }, stopped.get_token());
    } catch (const HandoffStopped&) {
      stop_seen = true;
    }
  });
  std::jthread second([&] { handoff.call([&] { ++other_ran; }); });
  // The event loop does not run: both wait for their operation.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (handoff.waiting() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(handoff.waiting(), 2u);
  stopped.request_stop();
  first.join();  // without the UI thread's help
  EXPECT_TRUE(stop_seen);
  EXPECT_THROW(handoff.post([] {}, stopped.get_token()), HandoffStopped);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other_ran.load() == 1; }, 10000));
  second.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped_ran, 0);
  handoff.close();
}

}  // namespace
}  // namespace quorvane
