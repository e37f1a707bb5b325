// Neither side of the hand-off burns the processor while the other waits
// for the network: between operations that a request (here a sleep) keeps
// apart, the UI thread and the worker both sleep. Processor time, not wall
// time, is what is checked.
#include <QEventLoop>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "app/ui_handoff.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

std::chrono::microseconds thread_cpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::microseconds(now.tv_nsec / 1000);
}

struct Spent {
  std::chrono::microseconds ui{0};
  std::chrono::microseconds worker{0};
  int operations = 0;
};

// A worker hands over `count` operations, each followed by a wait of 2 ms
// for "the next page"; the UI thread runs its event loop meanwhile.
Spent spent_for(bool more_follow, int count) {
  UiHandoff handoff;
  QEventLoop loop;
  Spent spent;
  const auto ui_before = thread_cpu();
  std::jthread worker([&] {
    const auto before = thread_cpu();
    for (int i = 0; i < count; ++i) {
      handoff.call([&] { ++spent.operations; }, more_follow);
      std::this_thread::sleep_for(2ms);
    }
    spent.worker = thread_cpu() - before;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  spent.ui = thread_cpu() - ui_before;
  handoff.close();
  return spent;
}

TEST(HandoffWait, NeitherSideSpinsAcrossAWait) {
  // A worker that says nothing follows: no spin at all. One that wrongly
  // says more follow costs a brief spin per operation, never the whole wait.
  // 100 operations: lingering 2 ms after each would use 200 ms; a build
  // under ThreadSanitizer takes up to half of that for the operations alone.
  for (const bool more_follow : {false, true}) {
    SCOPED_TRACE(more_follow ? "said more follow" : "said nothing follows");
    const Spent spent = spent_for(more_follow, 100);
    EXPECT_EQ(spent.operations, 100);
    EXPECT_LT(spent.ui, 100ms) << spent.ui.count() << " us on the UI thread";
    EXPECT_LT(spent.worker, 100ms) << spent.worker.count() << " us on the worker";
  }
}

}  // namespace
}  // namespace quorvane
