// Closing the window ends every worker promptly: one waiting for its
// hand-off, and one whose request has stalled.
#include <chrono>
#include <thread>

#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

class ShutdownTest : public AppFixture {
 protected:
  // Waits without running the event loop, so no hand-off can be served.
  bool workers_end_within(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (app().workers().running() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  // Likewise: until `count` workers are parked in the hand-off.
  bool parked_within(std::size_t count, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (app().handoff().waiting() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
};

TEST_F(ShutdownTest, CloseEndsAWorkerWaitingForItsHandoff) {
  click("Button1");
  click("Button3");
  ASSERT_EQ(app().workers().running(), 2u);
  // The event loop does not run, so both wait for their first operation.
  ASSERT_TRUE(parked_within(2, 10s));
  window().close();
  EXPECT_TRUE(workers_end_within(10s));
  EXPECT_TRUE(platform().requests().empty());
  EXPECT_EQ(log(), "> 启动成功！\n");
}

TEST_F(ShutdownTest, HandoffAfterCloseFailsAtOnce) {
  window().close();
  click("Button1");
  EXPECT_TRUE(workers_end_within(10s));
  EXPECT_EQ(log(), "> 启动成功！\n");
}

TEST_F(ShutdownTest, CloseAbortsAStalledRequest) {
  platform().set_handler([](const sim::Request&) {
    sim::Reply reply;
    reply.stall = 120s;
    return reply;
  });
  click("Button1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !platform().requests().empty(); }, 20000));
  const auto closed_at = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  window().close();
  app().shut_down();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_LT(std::chrono::steady_clock::now() - closed_at, 10s);
  EXPECT_EQ(app().workers().running(), 0u);
  // Ended by the close, not by the fixture's 5 s low-speed time.
  EXPECT_NE(printed.find("search: request stopped: "), std::string::npos) << printed;
}

TEST_F(ShutdownTest, StalledAnswerEndsItsWorkerQuietlyAndWindowStaysUsable) {
  platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.target.find("kw=slow") == std::string::npos) return std::nullopt;
    sim::Reply reply;
    reply.stall = 120s;
    return reply;
  });
  type_into("Entry1", "slow");
  click("Button1");
  // The fixture's low-speed time is 5 s; the stall is 120 s.
  ASSERT_TRUE(wait_for_workers(60000));
  type_into("Entry1", "故事");
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(log(), "> 启动成功！\n> 搜索线程开始\n> 搜索线程开始\n> 搜索线程结束\n");
}

}  // namespace
}  // namespace quorvane::test
