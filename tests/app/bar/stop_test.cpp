// The bar's "停止": it ends the action the bar shows as the close ends every
// action, keeps what that action did before, and leaves the others running.
#include <QAccessible>
#include <QApplication>
#include <QProgressBar>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "app/bar/progress_look.h"
#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"
#include "tests/support/status_reply.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Presses the bar's stop button in the middle of a transfer, a retry wait, a page walk and a
// stalled request, and checks what stays: files, rows, log lines, requests sent and the bar's own
// text. Handlers answer away from the test's thread, so they share flags and gates with the test
// through atomics and futures. A test brings an action to a known point, notes what is there,
// stops it and compares. Other tests cover failures that stay on the bar while something else
// runs, the cutting of a long summary and reaching the button by keyboard.
constexpr std::size_t kLargeTrack = 64u * 1024 * 1024;

// The page total comes as text and goes into the JSON unquoted, so 1000000000000000 can be sent as
// a number without passing through an int. Ids are page * 100 + row: page 3 has 300 to 319, and no
// two pages share one.
std::string search_page(const std::string& total_page, int page) {
  nlohmann::json docs = nlohmann::json::array();
  for (int row = 0; row < 20; ++row) docs.push_back({{"title", "专辑"}, {"id", page * 100 + row}});
  return R"({"data":{"result":{"response":{"totalPage":)" + total_page + R"(,"docs":)" + docs.dump() + "}}}}";
}

// Same scheme as the search page: row 5 of page 2 is "曲目205". The tests only list these tracks, so
// the play address is never fetched.
std::string track_page(const std::string& max_page, int page) {
  nlohmann::json list = nlohmann::json::array();
  for (int row = 0; row < 20; ++row) {
    list.push_back({{"title", "曲目" + std::to_string(page * 100 + row)}, {"playUrl64", "http://127.0.0.1:9/a.mp3"}});
  }
  return R"({"data":{"maxPageId":)" + max_page + R"(,"list":)" + list.dump() + "}}";
}

// The search sends its page number as "page", the track listing as "pageId". A request with
// neither counts as page 0.
int page_of(const sim::Request& request) {
  const auto page = request.params.find("page");
  const auto page_id = request.params.find("pageId");
  const auto found = page != request.params.end() ? page : page_id;
  return found == request.params.end() ? 0 : std::stoi(found->second);
}

class StopTest : public AppFixture {
 protected:
  QProgressBar* bar() { return widget<QProgressBar>("Progressbar1"); }
  QPushButton* stop_button() { return widget<QPushButton>("stopButton"); }
  std::string bar_text() { return bar()->text().toStdString(); }
  ProgressState bar_state() { return static_cast<ProgressState>(bar()->property("progressState").toInt()); }

  // Compares the start only, because a running text goes on with figures that change, such as the
  // bytes received.
  bool bar_starts_with(const std::string& start, int timeout_ms = 20000) {
    return QTest::qWaitFor([&] { return bar_text().rfind(start, 0) == 0; }, timeout_ms);
  }

  // Clicks "停止" and serves the window until the stopped worker has ended,
  // leaving `still_running` workers; the time from the click to that end.
  std::chrono::microseconds stop_and_wait(std::size_t still_running = 0) {
    const auto clicked = std::chrono::steady_clock::now();
    click("stopButton");
    // Short naps between rounds of events keep the measured end close to the real one. The 20 s
    // limit turns a worker that never ends into a failed check instead of a hang.
    while (app().workers().running() > still_running && std::chrono::steady_clock::now() - clicked < 20s) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(100us);
    }
    const auto took = std::chrono::steady_clock::now() - clicked;
    // Equal, not just at most: the loop also ends when too many workers have gone, which would
    // mean that the stop hit another action as well.
    EXPECT_EQ(app().workers().running(), still_running) << "the stopped worker has not ended";
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
  }

  // The title becomes the file name and the path is asked of the mobile server. selectAll() also
  // takes rows that were in the list before.
  void add_tracks(const std::vector<std::pair<std::string, std::string>>& tracks) {
    for (const auto& [title, path] : tracks) window().append_track({title, platform().mobile_api_base() + path});
    widget<QListWidget>("Listbox1")->selectAll();
  }

  std::size_t requests_to(const char* server) { return targets(server).size(); }

  // Sorts its own copy, so the caller's list keeps its order. The median is the element at size /
  // 2: the fourth of seven, or the only one of a single run. The list must not be empty.
  static void print_times(const char* what, std::vector<std::chrono::microseconds> times) {
    std::sort(times.begin(), times.end());
    std::printf(
        "[ figures  ] click on 停止 to the worker's end, %s: min %.1f ms, median %.1f ms, max %.1f ms (%zu runs)\n",
        what, times.front().count() / 1000.0, times[times.size() / 2].count() / 1000.0, times.back().count() / 1000.0,
        times.size());
  }

  const TempFolder temp_;
  // Built from temp_, so it has to be declared after it.
  const fs::path folder_ = temp_.path();
};

TEST_F(StopTest, AStopInTheMiddleOfALargeTrackLeavesNoFileAndKeepsTheEarlierOnes) {
  // The handler reads this flag while the test changes it, hence the atomic; the shared pointer
  // keeps it alive for as long as the handler exists.
  auto paced = std::make_shared<std::atomic<bool>>(true);
  platform().set_handler([paced](const sim::Request& request) -> std::optional<sim::Reply> {
    sim::Reply reply;
    reply.content_type = "audio/mpeg";
    if (request.path == "/large") {
      reply.generated_size = kLargeTrack;
      // 64 MiB at 4 MiB a second take 16 s, which leaves ample time to stop in the middle.
      if (*paced) reply.pace_bytes_per_second = 4u * 1024 * 1024;
    } else {
      reply.body = "audio of " + request.path;
    }
    return reply;
  });
  add_tracks({{"first", "/first"}, {"large", "/large"}, {"last", "/last"}});
  type_into("Entry3", path_to_utf8(folder_));
  click("Button2");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The total in the text and a count that is no longer 0.0 show that bytes of track 2 have
        // really arrived, so the stop meets a transfer and not its start.
        return bar_text().rfind("下载 第2/3首 ", 0) == 0 && bar_text().find("/64.0 MB") != std::string::npos &&
               bar_text().rfind("下载 第2/3首 0.0/", 0) != 0;
      },
      20000))
      << bar_text();
  const std::string log_at_stop = log();

  print_times("in a transfer", {stop_and_wait()});
  EXPECT_EQ(bar_text(), "已停止：下载 第2/3首");
  EXPECT_EQ(bar_state(), ProgressState::stopped);
  EXPECT_EQ(bar()->styleSheet(), progress_look_sheet(ProgressState::stopped));
  EXPECT_EQ(bar()->accessibleDescription().toStdString(), "已停止：下载 第2/3首");
  EXPECT_FALSE(stop_button()->isVisible());
  EXPECT_EQ(entry_names(folder_), std::vector<std::string>{"first.mp3"}) << "no file, no temporary file";
  // Gives a line posted late the time to appear before the log is compared.
  QTest::qWait(100);
  EXPECT_EQ(log(), log_at_stop) << "a stop writes no line";
  // "/last" was not asked for: the stop ends the whole run, not just the track under way.
  EXPECT_EQ(targets("mobile"), (std::vector<std::string>{"/first", "/large"}));

  *paced = false;
  // Selection and folder are still set, so the click starts the same run again, now without the
  // pacing. It shows that the stopped run left nothing in the way of a new one.
  click("Button2");
  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(bar_starts_with("下载完成", 5000)) << bar_text();
  EXPECT_EQ(entry_names(folder_), (std::vector<std::string>{"first.mp3", "large.mp3", "last.mp3"}));
  EXPECT_EQ(fs::file_size(folder_ / "large.mp3"), kLargeTrack);
}

TEST_F(StopTest, AStopDuringARetryWaitEndsItsWorkerAtOnce) {
  // The 60 s wait is longer than the 20 s that stop_and_wait() allows, so a worker that slept
  // through it would be reported.
  platform().set_handler([](const sim::Request&) -> std::optional<sim::Reply> { return busy_reply("60"); });
  add_tracks({{"busy", "/busy"}});
  type_into("Entry3", path_to_utf8(folder_));
  std::vector<std::chrono::microseconds> times;
  for (int round = 1; round <= 7; ++round) {
    SCOPED_TRACE(round);
    // Cleared in every round, so the count of one below is this round's first request alone.
    platform().clear_requests();
    click("Button2");
    // The round before left the bar at stopped, so a waiting state can only come from this click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_state() == ProgressState::waiting; }, 20000)) << bar_text();
    times.push_back(stop_and_wait());
    EXPECT_EQ(bar_text(), "已停止：下载 第1/1首");
    EXPECT_EQ(platform().requests().size(), 1u) << "no retry after the stop";
  }
  print_times("in a retry wait", times);
  // Far inside the wait's 60 s: the stop, not the wait, ended it.
  EXPECT_LT(times.back(), 10s);
  EXPECT_TRUE(entry_names(folder_).empty());
}

// Walks of 500 pages and of 10^15, which no cap shortens: the stop is the
// way out. Rows appended before stay, and no request follows the stop.
TEST_F(StopTest, AStopInTheMiddleOfAWalkKeepsTheRowsAndSendsNoFurtherRequest) {
  struct Case {
    const char* name;
    // Kept as text: it goes into the JSON unchanged and is looked for unchanged in the bar's text.
    const char* pages;
    bool search;  // else the track listing
  };
  const std::vector<Case> cases = {{"search of 500 pages", "500", true},
                                   {"search of 10^15 pages", "1000000000000000", true},
                                   {"listing of 10^15 pages", "1000000000000000", false}};
  std::vector<std::chrono::microseconds> times;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pages = c.pages;
    // Captures the page total by copy, since the platform keeps the handler after this scope's
    // variables are gone.
    platform().set_handler([pages](const sim::Request& request) -> std::optional<sim::Reply> {
      const int page = page_of(request);
      if (request.server == "web") return json_reply(search_page(pages, page));
      return json_reply(track_page(pages, page));
    });
    platform().clear_requests();
    widget<QTreeWidget>("treeview1")->clear();
    widget<QListWidget>("Listbox1")->clear();
    widget<QListWidget>("Listbox2")->clear();
    const char* server = c.search ? "web" : "mobile";
    if (c.search) {
      click("Button1");
    } else {
      type_into("Entry2", "https://www.quorvane.com/album/20250002");
      click("Button3");
    }
    const auto count = [&] { return c.search ? rows().size() : entries("Listbox1").size(); };
    // The lists were just emptied, so 100 rows are five pages of 20 from this case: the walk is
    // well under way and far from its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 100; }, 20000)) << count();
    // These readings and the click that follows serve no events in between, so no row can be added
    // after it was counted and before the stop.
    const std::size_t sent_before = requests_to(server);
    const std::size_t shown_before = count();
    const std::string log_before = log();
    times.push_back(stop_and_wait());
    // Time for a late row or request to show itself; without it the checks below could pass too
    // early.
    QTest::qWait(300);
    EXPECT_EQ(count(), shown_before) << "rows before the stop stay, none after it";
    EXPECT_LE(requests_to(server), sent_before + 1) << "at most the request that was under way";
    EXPECT_EQ(log(), log_before);
    EXPECT_EQ(log().find(c.search ? "> 搜索线程结束\n" : "> 解析专辑成功\n"), std::string::npos) << "no end line";
    // The page at which the stop struck varies, so only the text before that number and the total
    // after it are checked.
    const std::string step = c.search ? "已停止：搜索 第" : "已停止：解析专辑 第";
    EXPECT_EQ(bar_text().rfind(step, 0), 0u) << bar_text();
    EXPECT_NE(bar_text().find("/" + pages + "页"), std::string::npos) << bar_text();
    EXPECT_EQ(bar_state(), ProgressState::stopped);
  }
  print_times("in a walk", times);
}

TEST_F(StopTest, OnlyTheShownActionStopsAndTheBarGoesBackToTheOther) {
  // Holds back the download's answer until the test sets the value. Should an assertion leave the
  // test early, destroying the promise also ends the handler's wait. The future is a shared one
  // because a handler must be copyable and may be called more than once.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  platform().set_handler([opened](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server == "web") {
      sim::Reply stalled;
      // Longer than any limit in this test, so only the stop can end the search in time.
      stalled.stall = 2min;
      return stalled;
    }
    opened.wait();
    sim::Reply reply;
    reply.content_type = "audio/mpeg";
    reply.body = "audio of " + request.path;
    return reply;
  });
  add_tracks({{"one", "/one"}});
  type_into("Entry3", path_to_utf8(folder_));
  click("Button2");
  // The download's request must have arrived before the search starts. The order matters: the bar
  // shows the newest action, so the search is the one that the stop hits.
  ASSERT_TRUE(QTest::qWaitFor([&] { return requests_to("mobile") == 1; }, 20000));
  click("Button1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return requests_to("web") == 1; }, 20000));
  ASSERT_TRUE(bar_starts_with("搜索 读取页数")) << bar_text();

  stop_and_wait(1);  // the search's stalled request ends; the download runs on
  ASSERT_TRUE(bar_starts_with("下载 第1/1首", 5000)) << bar_text();
  EXPECT_EQ(bar_state(), ProgressState::running);
  EXPECT_TRUE(stop_button()->isVisible());
  // Has to come before the wait for the workers, because the download cannot end while its answer
  // is held.
  gate->set_value();
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(entry_names(folder_), std::vector<std::string>{"one.mp3"});
  EXPECT_NE(log().find("下载成功"), std::string::npos);
  ASSERT_TRUE(bar_starts_with("下载完成 共1首", 5000)) << bar_text();
  EXPECT_EQ(log().find("搜索线程结束"), std::string::npos);
}

// The search is held at the gate while the download fails on a 404, so the failure arrives with
// another action still running. Its count is then added to the running text, and its full text
// comes back once nothing runs.
TEST_F(StopTest, AFailureWhileAnotherActionRunsStaysInSightUntilTheNextStart) {
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  platform().set_handler([opened](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server == "web") {
      opened.wait();
      return json_reply(search_page("1", 1));
    }
    sim::Reply missing;
    missing.status = 404;
    missing.content_type = "text/plain";
    missing.body = "no such track";
    return missing;
  });
  click("Button1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return requests_to("web") == 1; }, 20000));
  add_tracks({{"gone", "/gone"}});
  type_into("Entry3", path_to_utf8(folder_));
  click("Button2");

  // The download has failed; the search still runs and the bar says so.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app().workers().running() == 1; }, 20000));
  ASSERT_TRUE(bar_starts_with("搜索 读取页数  （1项失败）", 5000)) << bar_text();
  EXPECT_EQ(bar_state(), ProgressState::running);
  EXPECT_EQ(bar()->styleSheet(), progress_look_sheet(ProgressState::running, true));
  EXPECT_NE(bar()->toolTip().toStdString().find("最后一项失败：下载 第1/1首 失败：未找到 404"), std::string::npos)
      << bar()->toolTip().toStdString();

  gate->set_value();
  ASSERT_TRUE(wait_for_workers());
  // The failure stands before the search's end, and the state stays failed although the last
  // action to end went well. The 20 albums are the single page that the handler sends.
  const std::string summary = "下载 第1/1首 失败：未找到 404；搜索完成 共20张专辑";
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar_text() == summary; }, 5000)) << bar_text();
  EXPECT_EQ(bar_state(), ProgressState::failed);
  EXPECT_EQ(bar()->styleSheet(), progress_look_sheet(ProgressState::failed));
  EXPECT_EQ(bar()->accessibleDescription().toStdString(), summary);
  const std::string tooltip = bar()->toolTip().toStdString();
  // The tooltip holds the whole summary, then the last failure on a line of its own, then the
  // detailed reason, which names the path.
  EXPECT_EQ(tooltip.rfind(summary + "\n最后一项失败：下载 第1/1首 失败：未找到 404\n", 0), 0u) << tooltip;
  EXPECT_NE(tooltip.find("/gone"), std::string::npos) << "the whole reason, as standard error has it: " << tooltip;
  EXPECT_EQ(entry_names(folder_), std::vector<std::string>{});

  // Starting another action clears it.
  type_into("Entry1", "三国");
  // The gate is already open, so this search is answered at once. It ends as done, and neither bar
  // nor tooltip may still tell of the old failure.
  click("Button1");
  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(bar_starts_with("搜索完成", 5000)) << bar_text();
  EXPECT_EQ(bar_state(), ProgressState::done);
  EXPECT_EQ(bar()->toolTip().toStdString().find("失败"), std::string::npos) << bar()->toolTip().toStdString();
}

TEST_F(StopTest, ASummaryLongerThanTheBarIsCutAndWholeInItsTooltipAndDescription) {
  std::vector<int> actions;
  // All are begun before the first one fails, since a new start takes earlier failures off the
  // bar.
  for (int i = 0; i < 12; ++i) actions.push_back(window().begin_action());
  std::string whole;
  for (const int action : actions) {
    // The action's number goes into the text, so each part differs and a lost or swapped one would
    // be noticed.
    const std::string text = "下载 第" + std::to_string(action) + "/45首 失败：服务器错误 503";
    window().show_status(action, {ProgressState::failed, text});
    whole += (whole.empty() ? "" : "；") + text;
  }
  EXPECT_EQ(bar()->accessibleDescription().toStdString(), whole);
  EXPECT_EQ(bar()->toolTip().toStdString().rfind(whole + "\n", 0), 0u);
  const QString shown = bar()->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // Without its last character, the ellipsis, the shown text must be an exact beginning of the
  // whole summary.
  EXPECT_TRUE(whole.rfind(shown.chopped(1).toStdString(), 0) == 0) << shown.toStdString();
  EXPECT_LT(bar()->fontMetrics().horizontalAdvance(shown), bar()->contentsRect().width());
}

TEST_F(StopTest, TheStopButtonShowsOnlyWhileSomethingRunsAndTheKeyboardReachesIt) {
  platform().set_handler([](const sim::Request&) -> std::optional<sim::Reply> {
    sim::Reply stalled;
    // No answer comes for two minutes, so the search keeps running through all the checks until
    // the key press ends it.
    stalled.stall = 2min;
    return stalled;
  });
  EXPECT_FALSE(stop_button()->isVisible());
  click("Button1");
  // Checked without waiting for any event: the click itself must already have shown the button.
  EXPECT_TRUE(stop_button()->isVisible()) << "from the start on";
  ASSERT_TRUE(bar_starts_with("搜索 读取页数")) << bar_text();
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(stop_button());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), "停止");
  EXPECT_EQ(reader->role(), QAccessible::Button);
  EXPECT_EQ(stop_button()->toolTip().toStdString(), "停止进度条显示的操作");
  // Inside the bar, at its right end, over no other widget.
  const QRect button(stop_button()->mapTo(&window(), QPoint(0, 0)), stop_button()->size());
  EXPECT_TRUE(bar()->geometry().contains(button));
  EXPECT_GE(button.right(), bar()->geometry().right() - 4);
  for (QWidget* other : window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other != bar() && other->isVisible()) {
      EXPECT_FALSE(other->geometry().intersects(button)) << other->objectName().toStdString();
    }
  }

  window().activateWindow();
  // Qt reports a focus widget only while one of the application's windows is active, so the Tab
  // checks need this first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  const auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
  };
  // Checks the button's place in the tab order from both sides: one step back from Entry1 and one
  // step on from Text1.
  widget<QLineEdit>("Entry1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "stopButton");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(focused(), "Entry1");
  widget<QPlainTextEdit>("Text1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(focused(), "stopButton");

  // The toolkit's own keyboard activation of the focused button.
  QTest::keyClick(stop_button(), Qt::Key_Space);
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(bar_text(), "已停止：搜索 读取页数");
  EXPECT_FALSE(stop_button()->isVisible());
  // The same step from Text1 as before, now with the button hidden.
  widget<QPlainTextEdit>("Text1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(focused(), "Entry1") << "hidden, it is passed over";
}

}  // namespace
}  // namespace quorvane::test
