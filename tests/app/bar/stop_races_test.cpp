// A stop that comes at the very moment an action ends or puts a track's file
// in place: the worker is held exactly there, the stop is clicked, and the
// worker goes on. The bar tells how the action really ended, and a track's
// file and its line are both there or neither.
#include <QProgressBar>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "actions/progress_texts.h"
#include "app/bar/bar_summary.h"
#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Holds the worker that passes the armed checkpoint for the nth time, until
// the test releases it.
class WorkerHold {
 public:
  void arm(Checkpoint point, int nth) {
    const std::lock_guard lock(mutex_);
    point_ = point;
    remaining_ = nth;
    held_ = false;
    released_ = false;
  }

  // Worker.
  void pass(Checkpoint point) {
    std::unique_lock lock(mutex_);
    if (remaining_ == 0 || point != point_ || --remaining_ > 0) return;
    held_ = true;
    released_cv_.wait(lock, [this] { return released_; });
  }

  bool held() const {
    const std::lock_guard lock(mutex_);
    return held_;
  }

  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  Checkpoint point_ = Checkpoint::last_step_done;
  int remaining_ = 0;  // nothing armed
  bool held_ = false;
  bool released_ = false;
};

class StopRaceTest : public AppFixture {
 protected:
  StopRaceTest() : StopRaceTest(std::make_shared<WorkerHold>()) {}
  ~StopRaceTest() override { hold_->release(); }  // a failed test leaves no worker held

  QProgressBar* bar() { return widget<QProgressBar>("Progressbar1"); }
  std::string bar_text() { return bar()->text().toStdString(); }
  ProgressState bar_state() { return static_cast<ProgressState>(bar()->property("progressState").toInt()); }

  WorkerHold& hold() { return *hold_; }
  // Serves the window until the worker is held at the armed checkpoint.
  bool held() {
    return QTest::qWaitFor([&] { return hold_->held(); }, 20000);
  }

  // The click on "停止" while the worker is held, then the worker goes on.
  void stop_and_release() {
    const bool visible = widget<QPushButton>("stopButton")->isVisible();
    EXPECT_TRUE(visible) << "the click would miss";
    if (visible) click("stopButton");
    hold().release();
  }

  // Downloads tracks t1.mp3 ... into `folder`, each from /tN.
  void start_download(const fs::path& folder, int tracks) {
    platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
      if (request.server != "mobile" || request.path.rfind("/t", 0) != 0) return std::nullopt;  // the catalogue's
      sim::Reply reply;
      reply.content_type = "audio/mpeg";
      reply.body = "audio of " + request.path;
      return reply;
    });
    widget<QListWidget>("Listbox1")->clear();
    widget<QListWidget>("Listbox2")->clear();
    for (int track = 1; track <= tracks; ++track) {
      const std::string title = "t" + std::to_string(track);
      window().append_track({title, platform().mobile_api_base() + "/" + title});
    }
    widget<QListWidget>("Listbox1")->selectAll();
    type_into("Entry3", path_to_utf8(folder));
    click("Button2");
  }

  // The count line and the lines of tracks 1 to `tracks` in `folder`.
  static std::string download_lines(const fs::path& folder, int of, int tracks) {
    std::string lines = "> " + std::to_string(of) + "个任务正在下载\n";
    for (int track = 1; track <= tracks; ++track) {
      lines += "> " + download_path_text(folder, "t" + std::to_string(track) + ".mp3") + "下载成功\n";
    }
    return lines;
  }

  static Names track_files(int tracks) {
    Names names;
    for (int track = 1; track <= tracks; ++track) names.push_back("t" + std::to_string(track) + ".mp3");
    return names;
  }

  const TempFolder temp_;

 private:
  explicit StopRaceTest(std::shared_ptr<WorkerHold> hold)
      : AppFixture({}, Checkpoints([hold](Checkpoint point) { hold->pass(point); })), hold_(std::move(hold)) {}

  std::shared_ptr<WorkerHold> hold_;
};

// The worker has done its last step when the stop is clicked: the bar shows
// the end, and the action's end line is in the pane.
TEST_F(StopRaceTest, AnEndReachedBeforeTheStopIsHowTheActionEnded) {
  struct Case {
    const char* name;
    std::function<void()> start;
    std::string end_line;
    std::string bar;
  };
  const fs::path folder = temp_.path();
  const std::vector<Case> cases = {
      {"download", [&] { start_download(folder, 2); }, download_lines(folder, 2, 2), download_done_text(2)},
      {"search",
       [&] {
         type_into("Entry1", "三国");
         click("Button1");
       },
       "> 搜索线程结束\n", search_done_text(1)},
      {"track listing from a link",
       [&] {
         type_into("Entry2", "https://www.quorvane.com/album/20250001");
         click("Button3");
       },
       "> 解析专辑成功\n", listing_done_text(12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hold().arm(Checkpoint::last_step_done, 1);
    c.start();
    ASSERT_TRUE(held());
    stop_and_release();
    ASSERT_TRUE(wait_for_workers());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar_state() == ProgressState::done; }, 5000)) << bar_text();
    EXPECT_EQ(bar_text(), c.bar);
    const std::string pane = log();
    EXPECT_EQ(pane.substr(pane.size() - std::min(pane.size(), c.end_line.size())), c.end_line);
  }
}

// Three tracks; the worker is held just before or just after track 2's or
// the last track's file is put in place, and the stop is clicked there.
TEST_F(StopRaceTest, AStopTakesEffectBeforeATracksFileOrAfterItsLine) {
  struct Case {
    const char* name;
    Checkpoint point;
    int track;
    int kept;  // tracks whose file and line are there afterwards
    std::string bar;
  };
  const std::vector<Case> cases = {
      {"before track 2 is put in place", Checkpoint::before_put_in_place, 2, 1, stopped_text(download_text(2, 3))},
      {"after track 2 is put in place", Checkpoint::after_put_in_place, 2, 2, stopped_text(download_text(2, 3))},
      {"before the last track is put in place", Checkpoint::before_put_in_place, 3, 2,
       stopped_text(download_text(3, 3))},
      // Its last file in place, the run has done its work: it ends as done.
      {"after the last track is put in place", Checkpoint::after_put_in_place, 3, 3, download_done_text(3)},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = temp_.path() / std::to_string(++round);
    const std::string pane_before = log();
    platform().clear_requests();
    hold().arm(c.point, c.track);
    start_download(folder, 3);
    ASSERT_TRUE(held());
    stop_and_release();
    ASSERT_TRUE(wait_for_workers());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar_state() != ProgressState::running; }, 5000)) << bar_text();

    EXPECT_EQ(entry_names(folder), track_files(c.kept)) << "no other file, no temporary file";
    EXPECT_EQ(log(), pane_before + download_lines(folder, 3, c.kept));
    Names fetched;
    for (int track = 1; track <= c.track; ++track) fetched.push_back("/t" + std::to_string(track));
    EXPECT_EQ(targets("mobile"), fetched) << "no track after the stop";
    EXPECT_EQ(bar_text(), c.bar);
  }
}

// A close is no stop: from then on every hand-off fails, the line of a file
// already in place too.
TEST_F(StopRaceTest, ACloseAfterAFileIsInPlaceFailsItsLine) {
  const fs::path folder = temp_.path();
  hold().arm(Checkpoint::after_put_in_place, 1);
  start_download(folder, 2);
  ASSERT_TRUE(held());
  window().close();
  hold().release();
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(entry_names(folder), track_files(1));
  EXPECT_EQ(log(), "> 启动成功！\n" + download_lines(folder, 2, 0));
  EXPECT_EQ(targets("mobile"), Names{"/t1"});
}

}  // namespace
}  // namespace quorvane::test
