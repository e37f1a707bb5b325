// The call for attention as the window manager sees it: the real window on
// an X display under a window manager, its urgency read by another client
// with the X protocol. Set once an action ends behind another window,
// cleared when the window is activated; never while the window is active,
// never for a stop the user clicked.
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/attention/x_display.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;

constexpr int kSeen = 3000;  // ms within which the window manager shows a request
constexpr int kQuiet = 700;  // ms that a request that should not come is waited for

class AttentionTest : public AppFixture {
 protected:
  AttentionTest() {
    // Searches wait on the release of their first page, downloads answer
    // 404: each action ends when the test says, or fails.
    platform().set_handler([released = released_](const sim::Request& request) -> std::optional<sim::Reply> {
      if (request.server == "web") {
        while (!released->load()) std::this_thread::sleep_for(10ms);
        return std::nullopt;
      }
      sim::Reply missing;
      missing.status = 404;
      missing.content_type = "text/plain";
      missing.body = "no such track";
      return missing;
    });
  }

  ~AttentionTest() override { *released_ = true; }

  unsigned long ours() { return static_cast<unsigned long>(window().winId()); }

  bool is_active() { return x_.active_window() == ours() && window().isActiveWindow(); }

  void activate_ours() {
    x_.activate(ours());
    ASSERT_TRUE(QTest::qWaitFor([&] { return is_active(); }, kSeen))
        << "the window manager did not activate the window";
  }

  void go_behind_another() {
    if (other_ == 0) other_ = x_.open_window("another program");
    x_.activate(other_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return x_.active_window() == other_ && !window().isActiveWindow(); }, kSeen))
        << "the other window did not become the active one";
  }

  // Polls for `ms`: false if the window asked for the user meanwhile.
  bool stays_quiet(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (x_.demands_attention(ours())) return false;
      QTest::qWait(20);
    }
    return true;
  }

  bool asks_within(int ms) {
    return QTest::qWaitFor([&] { return x_.demands_attention(ours()); }, ms);
  }

  // A search that ends only when released.
  void start_held_search() {
    *released_ = false;
    type_into("Entry1", "三国");
    click("Button1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform().requests().empty(); }, 20000));
  }

  void start_failing_download() {
    window().append_track({"gone", platform().mobile_api_base() + "/gone"});
    widget<QListWidget>("Listbox1")->selectAll();
    click("Button2");
  }

  void SetUp() override {
    ASSERT_TRUE(x_.has_window_manager()) << "no window manager on the display";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    activate_ours();
  }

  XDisplay x_;
  unsigned long other_ = 0;
  // Searches answer once this holds.
  const std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(AttentionTest, AnEndBehindAnotherWindowAsksUntilTheWindowIsActivated) {
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& c : {Case{"a search that ends well", false}, Case{"a download that fails", true}}) {
    SCOPED_TRACE(c.name);
    platform().clear_requests();
    if (c.fails) {
      go_behind_another();
      start_failing_download();
    } else {
      start_held_search();
      go_behind_another();
      ASSERT_TRUE(stays_quiet(kQuiet)) << "asked while the action still ran";
      *released_ = true;
    }
    ASSERT_TRUE(wait_for_workers());
    EXPECT_TRUE(asks_within(kSeen)) << "no call for attention after an end behind another window";
    activate_ours();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !x_.demands_attention(ours()); }, kSeen))
        << "the call for attention stayed after the window was activated";
  }
}

TEST_F(AttentionTest, NeverWhileTheWindowIsActive) {
  type_into("Entry1", "三国");
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  start_failing_download();
  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(is_active());
  EXPECT_TRUE(stays_quiet(kQuiet));
}

TEST_F(AttentionTest, NeverForAStopTheUserClicked) {
  start_held_search();
  go_behind_another();
  click("stopButton");
  ASSERT_TRUE(wait_for_workers());
  EXPECT_TRUE(stays_quiet(kQuiet)) << "a stop the user clicked asked for attention";
  // The same window, behind the same other window, asks for an end.
  start_failing_download();
  ASSERT_TRUE(wait_for_workers());
  EXPECT_TRUE(asks_within(kSeen));
}

}  // namespace
}  // namespace quorvane::test
