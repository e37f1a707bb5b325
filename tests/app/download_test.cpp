// Downloading the selected tracks into real files in a temporary folder.
#include <QProgressBar>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>

#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the window's download action through its own widgets against a simulated platform, then
// compares the log, the requests, the folder and the progress bar with what the run should leave.
// The fixture's constructor installs a handler that turns a request's path into a reply, so a test
// chooses success or failure by the path it gives a track. The usual order is add_tracks, select,
// download_into; the last waits for the workers, so files and requests are read after the run. Two
// tests swap in a handler that waits on a gate, to act while a download is still open.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file on return.
// An existing file is emptied first; a folder that does not exist is not reported.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class DownloadTest : public AppFixture {
 protected:
  DownloadTest() {
    // "/audio/<name>" answers "audio of <name>"; "/status/<n>" answers status n
    // (a 3xx without Location); "/empty/<name>" answers 200 without a body.
    platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
      sim::Reply reply;
      reply.content_type = "audio/mpeg";
      if (request.path.rfind("/status/", 0) == 0) {
        // "/status/" is 8 characters long, so "/status/404" leaves "404" for stoi, which throws if
        // no number follows.
        reply.status = std::stoi(request.path.substr(8));
        reply.body = "error page";
      } else if (request.path.rfind("/empty/", 0) == 0) {
        reply.body.clear();
      } else if (request.path.rfind("/short/", 0) == 0) {
        // The body holds 50000 bytes but cut_after is 100, which stands for a transfer that breaks
        // off early.
        reply.body = std::string(50000, 'x');
        reply.cut_after = 100;
      } else {
        // The body names its path, so a file's contents show which track it came from: "/audio/1"
        // gives "audio of /audio/1".
        reply.body = "audio of " + request.path;
      }
      return reply;
    });
  }

  std::string url(const std::string& path) { return platform().mobile_api_base() + path; }

  void add_tracks(const std::vector<std::pair<std::string, std::string>>& tracks) {
    for (const auto& [title, path] : tracks) window().append_track({title, url(path)});
    // The list lays out new entries once per frame; clicks need that layout.
    auto* list = widget<QListWidget>("Listbox1");
    // Waits on the last row, so at least one track must have been added. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(
        QTest::qWaitFor([list] { return !list->visualItemRect(list->item(list->count() - 1)).isEmpty(); }, 5000));
  }

  // Rows count from 0 and must exist, since item() returns null past the end. Nothing is
  // deselected first, so calls add to what is already selected.
  void select(const std::vector<int>& rows) {
    auto* list = widget<QListWidget>("Listbox1");
    for (int row : rows) list->item(row)->setSelected(true);
  }

  void download_into(const fs::path& folder) {
    type_into("Entry3", path_to_utf8(folder));
    click("Button2");
    ASSERT_TRUE(wait_for_workers());
  }

  // Looks at one level only and includes folders as well as files. The set makes the comparison
  // independent of directory order; a missing folder makes the iterator throw.
  std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(path_to_utf8(entry.path().filename()));
    return names;
  }

  // Built on folder_, so it fits only downloads that go straight into that folder, not into one
  // below it.
  std::string success(const std::string& name) { return "> " + download_path_text(folder_, name) + "下载成功\n"; }

  // Keeps arrival order and repeats, so retries and the order of the downloads can both be
  // checked.
  std::vector<std::string> audio_paths() {
    std::vector<std::string> out;
    for (const sim::Request& request : platform().requests()) out.push_back(request.path);
    return out;
  }

  // A name of its own: two runs of the suite at once never share it.
  const TempFolder temp_;
  // Initialised from temp_, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path folder_ = temp_.path();
};

TEST_F(DownloadTest, NothingSelectedLogsZeroAndWritesNothing) {
  add_tracks({{"a", "/audio/a"}});
  const fs::path missing = folder_ / "not-yet";
  download_into(missing);
  EXPECT_EQ(log(), "> 启动成功！\n> 0个任务正在下载\n");
  // The folder is not even created when there is nothing to put in it.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(platform().requests().empty());
  // The bar's text is posted: it may arrive after its worker has ended.
  auto* bar = widget<QProgressBar>("Progressbar1");
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->text() == QStringLiteral("没有选中曲目，未下载"); }, 5000))
      << bar->text().toStdString();
  EXPECT_EQ(bar->value(), 0) << "nothing was done";
}

TEST_F(DownloadTest, SelectedTracksArriveInListOrderWithSafeNames) {
  add_tracks({{"zero", "/audio/0"}, {"第1集/上: 开始", "/audio/1"}, {"two", "/audio/2"}, {"song.mp3", "/audio/3"}});
  auto* list = widget<QListWidget>("Listbox1");
  // Row 3 is clicked before row 1, so a run in click order would request "/audio/3" first. The
  // expected requests are "/audio/1", "/audio/3": list order.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(1)).center());
  download_into(folder_);

  EXPECT_EQ(audio_paths(), (std::vector<std::string>{"/audio/1", "/audio/3"}));
  // The slash and the colon each become "_", while the blank after the colon stays. The extension
  // is added even to a title that already ends in it, hence "song.mp3.mp3".
  EXPECT_EQ(log(), "> 启动成功！\n> 2个任务正在下载\n" + success("第1集_上_ 开始.mp3") + success("song.mp3.mp3"));
  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"第1集_上_ 开始.mp3", "song.mp3.mp3"}));
  EXPECT_EQ(read_file(folder_ / path_from_utf8("第1集_上_ 开始.mp3")), "audio of /audio/1");
  auto* bar = widget<QProgressBar>("Progressbar1");
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == bar->maximum(); }, 5000)) << bar->value();
}

// Titles clash regardless of case, so "same", "SAME", "same" become "same.mp3", "SAME (2).mp3",
// "same (3).mp3", each keeping its own spelling. Only names within the run count: the file written
// beforehand gets no number of its own and is overwritten by the first track.
TEST_F(DownloadTest, SameTitleTwiceKeepsBothAndAnEarlierFileIsReplaced) {
  write_file(folder_ / "same.mp3", "from before the run");
  add_tracks({{"same", "/audio/first"}, {"SAME", "/audio/second"}, {"same", "/audio/third"}});
  select({0, 1, 2});
  download_into(folder_);
  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"same.mp3", "SAME (2).mp3", "same (3).mp3"}));
  EXPECT_EQ(read_file(folder_ / "same.mp3"), "audio of /audio/first");
  EXPECT_EQ(read_file(folder_ / "SAME (2).mp3"), "audio of /audio/second");
  EXPECT_EQ(read_file(folder_ / "same (3).mp3"), "audio of /audio/third");
}

TEST_F(DownloadTest, AFailureStopsTheRunAndLeavesNoFile) {
  struct Case {
    std::string failing_path;
    std::string blocked_name;  // a folder in the way of the file's name
    int requests;              // a failure that may pass is tried five times in all
  };
  // The 500 status and the broken-off body are retried up to five requests; the other statuses and
  // the empty body end the run at the first reply. In the last case the reply is good, but a
  // folder already has the file's name, and that is not retried either.
  for (const Case& c : std::vector<Case>{{"/status/404", "", 1},
                                         {"/status/500", "", 5},
                                         {"/status/204", "", 1},
                                         {"/status/304", "", 1},
                                         {"/status/302", "", 1},
                                         {"/empty/x", "", 1},
                                         {"/short/x", "", 5},
                                         {"/audio/blocked", "blocked.mp3", 1}}) {
    SCOPED_TRACE(c.failing_path);
    // One window serves all the cases, so the folder, both lists, the log and the recorded
    // requests are reset before each; otherwise rows 0 to 2 and the exact comparisons below would
    // include the previous case.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (!c.blocked_name.empty()) fs::create_directories(folder_ / c.blocked_name);
    // A neighbour whose name merely begins like the failing file's; it must survive whatever the
    // failure cleans up.
    write_file(folder_ / "blocked.mp3.keep", "");
    widget<QListWidget>("Listbox1")->clear();
    widget<QListWidget>("Listbox2")->clear();
    widget<QPlainTextEdit>("Text1")->setPlainText("> 启动成功！\n");
    platform().clear_requests();
    add_tracks({{"good", "/audio/good"}, {"blocked", c.failing_path}, {"after", "/audio/after"}});
    select({0, 1, 2});
    download_into(folder_);

    // The count covers all three selected tracks, but only the finished one gets a line; the
    // failure adds none to the log.
    EXPECT_EQ(log(), "> 启动成功！\n> 3个任务正在下载\n" + success("good.mp3"));
    std::vector<std::string> expected_paths{"/audio/good"};
    // For "/status/500" this gives "/audio/good" and then five times "/status/500". "/audio/after"
    // is absent because the run stops at the failure.
    expected_paths.insert(expected_paths.end(), static_cast<std::size_t>(c.requests), c.failing_path);
    EXPECT_EQ(audio_paths(), expected_paths);
    // An exact comparison, so a partial file under any name would show, and so would the loss of
    // the blocking folder.
    std::set<std::string> expected{"good.mp3", "blocked.mp3.keep"};
    if (!c.blocked_name.empty()) expected.insert(c.blocked_name);
    EXPECT_EQ(files_in(folder_), expected);
  }
}

TEST_F(DownloadTest, FolderFromEntry3EmptyExistingOrMissing) {
  add_tracks({{"t", "/audio/t"}});
  select({0});
  const fs::path missing = folder_ / "new" / "nested";
  download_into(missing);
  EXPECT_EQ(files_in(missing), std::set<std::string>{"t.mp3"});

  const fs::path before = fs::current_path();
  // An empty Entry3 means the working folder. That is a setting of the whole process, so it stays
  // changed until the workers have ended and is then put back.
  fs::current_path(folder_);
  type_into("Entry3", "");
  click("Button2");
  ASSERT_TRUE(wait_for_workers());
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(folder_ / "t.mp3"));
  // Searched for rather than compared whole, since the log also holds the first download.
  EXPECT_NE(log().find("> " + download_path_text(folder_, "t.mp3") + "下载成功\n"), std::string::npos);
}

TEST_F(DownloadTest, ListingAnotherAlbumDuringADownloadChangesNothingOfIt) {
  auto gate = std::make_shared<std::promise<void>>();
  // Shared, because the handler waits on it for each slow request; a single set_value lets the
  // waiting one and all later ones through.
  std::shared_future<void> opened = gate->get_future().share();
  platform().set_handler([opened](const sim::Request& request) -> std::optional<sim::Reply> {
    // Other requests, such as the album's, are left to the platform's own answers.
    if (request.path.rfind("/audio/slow", 0) != 0) return std::nullopt;
    opened.wait();
    sim::Reply reply;
    reply.body = "audio of " + request.path;
    return reply;
  });
  add_tracks({{"one", "/audio/slow1"}, {"two", "/audio/slow2"}});
  select({0, 1});
  type_into("Entry3", path_to_utf8(folder_));
  click("Button2");
  // Once a request has arrived the download is under way and held at the gate, so the edits below
  // fall in the middle of it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !platform().requests().empty(); }, 20000));

  type_into("Entry2", "https://www.quorvane.com/album/20250001");
  type_into("Entry3", path_to_utf8(folder_ / "elsewhere"));
  click("Button3");
  // The new album's 12 entries have replaced the two being downloaded. With these selected and
  // Entry3 changed, a run that read the widgets again would fetch other tracks or write to
  // "elsewhere".
  ASSERT_TRUE(QTest::qWaitFor([&] { return entries("Listbox1").size() == 12; }, 20000));
  widget<QListWidget>("Listbox1")->selectAll();
  gate->set_value();
  ASSERT_TRUE(wait_for_workers());

  EXPECT_EQ(files_in(folder_), (std::set<std::string>{"one.mp3", "two.mp3"}));
  EXPECT_EQ(read_file(folder_ / "two.mp3"), "audio of /audio/slow2");
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

TEST_F(DownloadTest, ProgressBarFollowsTheMostRecentlyStartedAction) {
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  platform().set_handler([opened](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.server == "web") {
      sim::Reply stalled;
      // Far longer than the waits below, so the search is still running when the bar is checked.
      stalled.stall = std::chrono::minutes(2);
      return stalled;
    }
    opened.wait();
    sim::Reply reply;
    reply.body = "audio of " + request.path;
    return reply;
  });
  add_tracks({{"one", "/audio/1"}});
  select({0});
  type_into("Entry3", path_to_utf8(folder_));
  click("Button2");
  // The download must have sent its request before the search starts; that fixes which action is
  // the more recent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform().requests().size() == 1; }, 20000));
  click("Button1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform().requests().size() == 2; }, 20000));
  gate->set_value();
  // One worker left means the download has ended and only the stalled search remains.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app().workers().running() == 1; }, 20000));
  EXPECT_TRUE(fs::exists(folder_ / "one.mp3"));
  // The finished download is older than the stalled search, which shows 0
  // and what it is doing.
  EXPECT_EQ(widget<QProgressBar>("Progressbar1")->value(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return widget<QProgressBar>("Progressbar1")->text().toStdString() == "搜索 读取页数"; }, 5000))
      << widget<QProgressBar>("Progressbar1")->text().toStdString();
  // The search is still stalled, so the window closes and the application shuts down with a worker
  // running.
  window().close();
  app().shut_down();
}

}  // namespace
}  // namespace quorvane::test
