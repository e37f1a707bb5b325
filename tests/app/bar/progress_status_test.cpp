// What the progress bar tells about the newest action: its step, a wait
// before a retry, and how it ended, set apart when it failed.
#include <QApplication>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include <filesystem>
#include <fstream>
#include <memory>

#include "actions/progress_texts.h"
#include "app/bar/progress_look.h"
#include "files/file_names.h"
#include "platform/status_error.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"
#include "tests/support/status_reply.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs actions through the real window against the simulated platform and checks the text, state,
// value and style sheet they leave on the bar. A test scripts the platform's answers first, starts
// the action through the widgets, waits for its end and only then reads the bar, since texts reach
// it as posted events. A handler that returns nullopt leaves that request to the platform's own
// answer. The last two tests skip the platform and hand texts to the bar themselves, to check
// widths and colours under two widget styles.
class ProgressStatusTest : public AppFixture {
 protected:
  QProgressBar* bar() { return widget<QProgressBar>("Progressbar1"); }
  std::string bar_text() { return bar()->text().toStdString(); }
  // The state travels as an int in a dynamic property. If the property were not set, toInt() would
  // give 0, and so the enumerator with that value.
  ProgressState bar_state() { return static_cast<ProgressState>(bar()->property("progressState").toInt()); }

  // Every worker has ended and the bar shows how: its texts are posted, so
  // the last one may arrive after its worker is gone.
  bool wait_for_end(int timeout_ms = 20000) {
    // Workers first, then the state: a done or failed left on the bar by an earlier action would
    // meet the second condition by itself. A run that ends as stopped never meets it and times
    // out.
    return wait_for_workers(timeout_ms) &&
           QTest::qWaitFor([&] { return bar_state() == ProgressState::done || bar_state() == ProgressState::failed; },
                           5000);
  }

  // Track i gets the title "t" and i, so its file is t0.mp3, t1.mp3 and so on. Every row of the
  // list is selected, also rows that were there before, so a caller that counts tracks must start
  // from an empty list.
  void download(const std::vector<std::string>& urls) {
    for (std::size_t i = 0; i < urls.size(); ++i) window().append_track({"t" + std::to_string(i), urls[i]});
    auto* list = widget<QListWidget>("Listbox1");
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(true);
    type_into("Entry3", path_to_utf8(folder_));
    click("Button2");
  }

  // The path is appended as it is and must start with a slash.
  std::string audio(const std::string& path) { return platform().mobile_api_base() + path; }

  // A name of its own: two runs of the suite at once never share it.
  const TempFolder temp_;
  // Members are initialised in the order they are declared, so this one has to stay below temp_.
  const fs::path folder_ = temp_.path();
};

// The cases share one window, so the loop undoes what a case leaves behind: the handler, the
// folder's content and the rows of both lists.
TEST_F(ProgressStatusTest, AFailedRunNamesItsStepAndReasonOnTheBarOnly) {
  struct Case {
    const char* name;
    std::function<void()> start;
    std::string text;
    int value = -1;  // of the bar's 1000 steps; -1: not looked at
  };
  // The tree is not emptied between cases. The last case needs it without a selection, so no case
  // before it may fill it; the search above it fails before it gets any album. That last failure
  // comes before any step, so its text starts with the reason.
  const std::vector<Case> cases = {
      {"audio 404",
       [&] {
         // Track 1 arrives and track 2 is missing: one of two done puts the bar at 1000 * 1 / 2 =
         // 500, and the text names track 2 of 2.
         download({audio("/audio/20250001/1.mp3"), audio("/audio/20250005/7.mp3")});
       },
       "下载 第2/2首 失败：未找到 404", 500},
      {"audio 503 every time",
       [&] {
         // A 503 is retried, so this failure shows only after the retries are used up, and the
         // time limit of wait_for_end() has to cover their waits too.
         platform().set_handler([](const sim::Request& r) -> std::optional<sim::Reply> {
           if (r.path == "/busy") return status_reply(503);
           return std::nullopt;
         });
         download({audio("/busy")});
       },
       "下载 第1/1首 失败：服务器错误 503"},
      {"file in the way",
       [&] {
         // A directory that already has the track's file name keeps the file from being put there.
         // The remove_all in the loop takes it away before the next case.
         fs::create_directories(folder_ / "t0.mp3");
         download({audio("/audio/20250001/1.mp3")});
       },
       "下载 第1/1首 失败：无法写入文件"},
      {"listing page not JSON",
       [&] {
         type_into("Entry2", "https://www.quorvane.com/album/20250004");
         click("Button3");
       },
       "解析专辑 第3/5页 失败：平台回答有误"},
      {"search connection dropped every time",
       [&] {
         platform().set_handler([](const sim::Request& r) -> std::optional<sim::Reply> {
           // Only the search's server drops its connections. The very first read fails, so the
           // text names the reading of the page count and no page number.
           if (r.server != "web") return std::nullopt;
           sim::Reply reset;
           reset.reset = true;
           return reset;
         });
         click("Button1");
       },
       "搜索 读取页数 失败：连接中断"},
      {"no album selected", [&] { QTest::mouseDClick(widget<QTreeWidget>("treeview1")->viewport(), Qt::LeftButton); },
       "失败：未选中专辑"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform().set_handler({});
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    widget<QListWidget>("Listbox1")->clear();
    widget<QListWidget>("Listbox2")->clear();
    // The log grows from case to case. Searching from its old length looks at this case's lines
    // only.
    const std::string log_before = log();
    c.start();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(bar_text(), c.text);
    EXPECT_EQ(bar_state(), ProgressState::failed);
    if (c.value >= 0) {
      EXPECT_EQ(bar()->value(), c.value) << "the tracks done before the failure";
    }
    EXPECT_EQ(bar()->styleSheet(), progress_look_sheet(ProgressState::failed));
    EXPECT_EQ(log().find("失败", log_before.size()), std::string::npos) << "no failure line in the log";
  }
}

// The end text counts albums or tracks, not pages. An empty result is still an end as done, but
// leaves the bar at 0 instead of full.
TEST_F(ProgressStatusTest, AFinishedActionCountsWhatTheUserCounts) {
  struct Case {
    const char* name;
    std::function<void()> start;
    std::function<std::string()> text;  // read once the action has ended
    bool filled;
  };
  const auto search_for = [&](const char* keyword) {
    // The returned closure outlives this call, so it copies the keyword pointer; a reference to
    // the parameter would dangle by the time the case starts.
    return [this, keyword] {
      type_into("Entry1", keyword);
      click("Button1");
    };
  };
  const auto open = [&](const char* album) {
    return [this, album] {
      type_into("Entry2", std::string("https://www.quorvane.com/album/") + album);
      click("Button3");
    };
  };
  const std::vector<Case> cases = {
      {"albums of three pages", search_for("故事"),
       [&] {
         // The expected count is taken from the tree, so bar and rows must agree; the lower bound
         // keeps a list cut short from passing.
         EXPECT_GT(rows().size(), 40u);
         return "搜索完成 共" + std::to_string(rows().size()) + "张专辑";
       },
       true},
      {"no album", search_for("没有这样的专辑"), [] { return std::string("搜索完成 没有找到专辑"); }, false},
      {"tracks of three pages", open("20250002"), [] { return std::string("解析完成 共45首"); }, true},
      {"an album without tracks",
       [&] {
         // Set inside the start, because the loop drops any handler just before it calls this.
         platform().set_handler([](const sim::Request& r) -> std::optional<sim::Reply> {
           if (r.server != "mobile") return std::nullopt;
           return json_reply(R"({"data": {"maxPageId": 0, "list": []}})");
         });
         open("20250002")();
       },
       [] { return std::string("解析完成 专辑里没有曲目"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform().set_handler({});
    c.start();
    ASSERT_TRUE(wait_for_end());
    EXPECT_EQ(bar_text(), c.text());
    EXPECT_EQ(bar_state(), ProgressState::done);
    EXPECT_EQ(bar()->value(), c.filled ? bar()->maximum() : 0);
  }
}

TEST_F(ProgressStatusTest, FlakyDemoAlbumShowsItsRetryAndCompletes) {
  std::vector<std::string> urls;
  for (int n = 1; n <= 3; ++n) urls.push_back(audio("/audio/20250007/" + std::to_string(n) + ".mp3"));
  // Track 2 fails twice; a server's Retry-After keeps the wait long enough to see.
  platform().set_handler([](const sim::Request& r) -> std::optional<sim::Reply> {
    if (r.path != "/audio/20250007/2.mp3" || r.attempt > 1) return std::nullopt;
    return busy_reply("1");
  });
  download(urls);
  // The wait lasts about a second. Text and value are read right after it without serving the
  // window, so no later update can slip in between.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar_state() == ProgressState::waiting; }, 20000));
  EXPECT_EQ(bar_text(), "下载 第2/3首：服务器错误 503，1秒后第1次重试");
  // One of three tracks: 1000 * 1 / 3 is 333 in whole numbers.
  EXPECT_EQ(bar()->value(), 333) << "one track of three done: the one that waits is not";
  ASSERT_TRUE(wait_for_end());
  EXPECT_EQ(bar_text(), "下载完成 共3首");
  EXPECT_EQ(bar_state(), ProgressState::done);
  EXPECT_EQ(bar()->styleSheet(), progress_look_sheet(ProgressState::done)) << "the wait's look is gone";
  EXPECT_EQ(bar()->value(), bar()->maximum());
  for (const char* name : {"t0.mp3", "t1.mp3", "t2.mp3"}) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
  // Five requests: one each for tracks 1 and 3, three for track 2.
  EXPECT_EQ(platform().requests().size(), 1u + 4u) << "3 tracks, track 2 twice more";
}

// The demo's two flaky albums, listed and downloaded as a user would.
TEST_F(ProgressStatusTest, FlakyDemoAlbumsDownloadCompletely) {
  struct Case {
    const char* album;
    int tracks;
    std::vector<std::string> audio_requests;  // path and Range of each audio request, in order
  };
  // A repeated number is a retry from the start. "2 bytes=20971520-" is a retry that goes on after
  // the first 20 MiB (20 * 1024 * 1024 bytes) already received.
  const std::vector<Case> cases = {
      {"20250007", 6, {"1", "2", "2", "2", "3", "4", "5", "5", "5", "6"}},
      {"20250008", 3, {"1", "2", "2 bytes=20971520-", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.album);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    type_into("Entry2", std::string("https://www.quorvane.com/album/") + c.album);
    click("Button3");
    ASSERT_TRUE(wait_for_end());
    ASSERT_EQ(entries("Listbox1").size(), static_cast<std::size_t>(c.tracks));
    auto* list = widget<QListWidget>("Listbox1");
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->visualItemRect(list->item(0)).isEmpty(); }, 5000));
    list->selectAll();
    // Cleared between listing and download, so that the requests read below are those for audio
    // only.
    platform().clear_requests();
    type_into("Entry3", path_to_utf8(folder_));
    click("Button2");
    ASSERT_TRUE(wait_for_end(60000));
    EXPECT_EQ(bar_text(), "下载完成 共" + std::to_string(c.tracks) + "首");
    std::vector<std::string> audio_requests;
    for (const sim::Request& r : platform().requests()) {
      const auto range = r.headers.find("range");
      std::string track = r.path.substr(r.path.rfind('/') + 1);
      // Cuts ".mp3": "/audio/20250007/2.mp3" becomes "2". Every path here must therefore end in an
      // extension of four characters.
      track.resize(track.size() - 4);
      audio_requests.push_back(track + (range == r.headers.end() ? "" : " " + range->second));
    }
    EXPECT_EQ(audio_requests, c.audio_requests);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) files += entry.path().extension() == ".mp3";
    EXPECT_EQ(files, static_cast<std::size_t>(c.tracks));
  }
  // Each round empties the folder first, so what is left here is the second album's. The full 48
  // MiB shows that the 28 MiB fetched after the break were joined to the first 20.
  EXPECT_EQ(fs::file_size(folder_ / path_from_utf8("第2集 大型音频 断点续传.mp3")), 48u * 1024 * 1024);
}

TEST_F(ProgressStatusTest, ClosingTheWindowEndsARetryWaitAtOnce) {
  // A wait of 60 s is far beyond the 5 s allowed below, so a worker that sat it out would fail the
  // test.
  platform().set_handler([](const sim::Request&) -> std::optional<sim::Reply> { return busy_reply("60"); });
  download({audio("/busy")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar_state() == ProgressState::waiting; }, 20000));
  EXPECT_EQ(bar_text(), "下载 第1/1首：服务器错误 503，60秒后第1次重试");
  const auto closed = std::chrono::steady_clock::now();
  window().close();
  app().shut_down();
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 5s);
  EXPECT_EQ(platform().requests().size(), 1u);
}

// The longest texts the bar can be given, in the bold failure look too.
TEST_F(ProgressStatusTest, TheLongestTextsFitTheBarInEveryStyle) {
  constexpr std::size_t kMany = 99999;
  const RetryNotice wait{RetryNotice::Phase::waiting, 5, 60s, RetryCause::server_status, 504};
  // Takes the error by value with its own type, so the exception pointer keeps HttpStatusError or
  // HttpError as it was thrown.
  const auto failed = [](auto error) { return std::make_exception_ptr(error); };
  const std::vector<std::pair<ProgressState, std::string>> texts = {
      {ProgressState::running, download_bytes_text(kMany, kMany, 99'999'000'000, 99'999'000'000)},
      {ProgressState::waiting, retry_text(download_text(kMany, kMany), wait)},
      {ProgressState::waiting, others_running_text(retry_text(download_text(kMany, kMany), wait), 999)},
      {ProgressState::waiting, retry_text(listing_page_text(kMany, kMany), wait)},
      {ProgressState::failed, failure_text(download_text(kMany, kMany), failed(HttpStatusError(503, "")))},
      {ProgressState::failed,
       failure_text(listing_page_text(kMany, kMany), failed(HttpError("", HttpFailure::refused_url)))},
  };
  for (const char* style : {"Fusion", "Windows"}) {
    SCOPED_TRACE(style);
    // setStyle() does not take ownership. The bar has to be given nullptr before this pointer goes
    // out of scope at the end of the round.
    const std::unique_ptr<QStyle> look(QStyleFactory::create(QString::fromLatin1(style)));
    ASSERT_NE(look, nullptr);
    bar()->setStyle(look.get());
    for (const auto& [state, text] : texts) {
      SCOPED_TRACE(text);
      const int action = window().begin_action();
      window().show_status(action, {state, text});
      // Polishing applies the style sheet's font. Measured earlier, a bold text could pass with
      // the narrower plain font.
      bar()->ensurePolished();
      EXPECT_TRUE(QTest::qWaitFor([&] { return bar_text() == text; }, 5000)) << bar_text();
      // Room inside the frame, with a margin for border and padding.
      EXPECT_LT(bar()->fontMetrics().horizontalAdvance(bar()->text()), bar()->contentsRect().width() - 24);
      // Ends this action, so that it does not count as still running beside the next text.
      window().show_status(action, {ProgressState::done, ""});
    }
    bar()->setStyle(nullptr);
  }
}

// Sampled where the bar is still empty: a failure must look different at a glance.
TEST_F(ProgressStatusTest, AFailureStandsOutInEveryStyle) {
  for (const char* style : {"Fusion", "Windows"}) {
    SCOPED_TRACE(style);
    const std::unique_ptr<QStyle> look(QStyleFactory::create(QString::fromLatin1(style)));
    ASSERT_NE(look, nullptr);
    bar()->setStyle(look.get());
    // As a worker tells it: through the action's mailbox.
    UiHandoff handoff;
    WindowOps worker(handoff, window(), window().begin_action());
    worker.set_progress(1, 10);
    worker.set_status({ProgressState::running, "下载 第1/10首"});
    // Value and text are handed over separately, so both are waited for. One of ten is 100 of 1000
    // steps, which leaves the right end of the bar empty for the sample.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_text() == "下载 第1/10首" && bar()->value() == 100; }, 5000));
    const QColor running = bar()->grab().toImage().pixelColor(bar()->width() - 40, bar()->height() / 2);
    worker.set_status({ProgressState::failed, "下载 第1/10首 失败：连接中断"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar_text() == "下载 第1/10首 失败：连接中断"; }, 5000));
    handoff.close();
    const QColor failed = bar()->grab().toImage().pixelColor(bar()->width() - 40, bar()->height() / 2);
    // Red well above blue means a warm tint. A neutral grey such as 240, 240, 240 gives 0 and
    // passes only as the running look.
    EXPECT_GT(failed.red() - failed.blue(), 30) << failed.name().toStdString();
    EXPECT_LT(running.red() - running.blue(), 30) << running.name().toStdString();
    bar()->setStyle(nullptr);
  }
}

}  // namespace
}  // namespace quorvane::test
