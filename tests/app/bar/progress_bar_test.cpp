// What the progress bar shows while actions run: painted in every frame,
// and never the end of one action while another still runs.
#include <QProgressBar>
#include <QScreen>

#include <filesystem>
#include <set>

#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

class ProgressBarTest : public AppFixture {
 protected:
  ProgressBarTest() {
    // "/audio/..." answers a few bytes of audio; "/slow/..." stalls first.
    platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
      const bool slow = request.path.rfind("/slow/", 0) == 0;
      if (!slow && request.path.rfind("/audio/", 0) != 0) return std::nullopt;
      sim::Reply reply;
      reply.content_type = "audio/mpeg";
      reply.body = "audio of " + request.path;
      if (slow) reply.stall = std::chrono::milliseconds(1500);
      return reply;
    });
  }

  QProgressBar* bar() { return widget<QProgressBar>("Progressbar1"); }
  std::string bar_text() { return bar()->text().toStdString(); }
  ProgressState bar_state() { return static_cast<ProgressState>(bar()->property("progressState").toInt()); }

  void add_tracks(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
      window().append_track(
          {prefix + std::to_string(i), platform().mobile_api_base() + "/" + prefix + "/" + std::to_string(i) + ".mp3"});
    }
  }

  void download_all_into(const fs::path& folder) {
    widget<QListWidget>("Listbox1")->selectAll();
    type_into("Entry3", path_to_utf8(folder));
    click("Button2");
  }

  TempFolder folder_;
};

// What the screen holds of the bar is the window's backing store: a bar left
// out of a frame shows as a band of the window's plain background there.
bool painted(QWidget& window, const QProgressBar& bar) {
  const QImage band =
      window.screen()->grabWindow(window.winId(), bar.x(), bar.y(), bar.width(), bar.height()).toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < band.height(); ++y) {
    for (int x = 0; x < band.width(); ++x) colours.insert(band.pixel(x, y));
  }
  return colours.size() > 2;
}

TEST_F(ProgressBarTest, IsPaintedInEveryFrameOfAFastDownload) {
  add_tracks("audio", 500);
  download_all_into(folder_.path());
  int reads = 0;
  int blank = 0;
  while (app().workers().running() > 0 && reads < 3000) {
    QTest::qWait(5);
    // Anything that repaints the window, as a window above it moving away would.
    window().repaint();
    ++reads;
    blank += painted(window(), *bar()) ? 0 : 1;
  }
  ASSERT_TRUE(wait_for_workers());
  EXPECT_GT(reads, 10) << "the download was too quick to watch";
  EXPECT_EQ(blank, 0) << "of " << reads << " reads";
  EXPECT_TRUE(painted(window(), *bar()));
}

TEST_F(ProgressBarTest, TellsAnEndOnlyWhenNothingElseRuns) {
  const TempFolder other;
  add_tracks("slow", 2);
  download_all_into(folder_.path());  // into A: each track takes 1.5 s
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar_text().rfind("下载 第1/2首", 0) == 0; }, 10000));
  widget<QListWidget>("Listbox1")->clear();
  widget<QListWidget>("Listbox2")->clear();
  add_tracks("audio", 3);
  download_all_into(other.path());  // into B: quick
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(other.path() / "audio2.mp3"); }, 10000));
  // B has ended: the bar is back on A, which still runs.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bar_text().rfind("下载 第", 0) == 0 && bar_text().find("/2首") != std::string::npos; }, 5000))
      << bar_text();
  EXPECT_EQ(bar_state(), ProgressState::running);
  EXPECT_EQ(bar_text().find("完成"), std::string::npos);

  // A link opened meanwhile, quick too: its end is not shown while A runs.
  type_into("Entry2", "https://www.quorvane.com/album/20250001");
  click("Button3");
  ASSERT_TRUE(QTest::qWaitFor([&] { return entries("Listbox1").size() == 12; }, 10000));
  QTest::qWait(200);
  EXPECT_EQ(bar_text().find("解析完成"), std::string::npos) << bar_text();
  EXPECT_NE(bar_text().find("/2首"), std::string::npos) << bar_text();

  ASSERT_TRUE(wait_for_workers());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar_state() == ProgressState::done; }, 5000));
  EXPECT_EQ(bar_text(), "下载完成 共2首");
  EXPECT_EQ(bar()->value(), bar()->maximum());
}

}  // namespace
}  // namespace quorvane::test
