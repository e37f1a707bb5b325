// The third field as the user types it, and what the bar says when the
// folder, the home folder or the worker's own set-up lets a run down.
#include <QProgressBar>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "files/file_names.h"
#include "tests/files/temp_folder.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scoped_env.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

class DownloadFolderFieldTest : public AppFixture {
 protected:
  DownloadFolderFieldTest() {
    platform().set_handler([](const sim::Request& request) -> std::optional<sim::Reply> {
      if (request.path.rfind("/audio/", 0) != 0) return std::nullopt;
      sim::Reply reply;
      reply.content_type = "audio/mpeg";
      reply.body = "audio of " + request.path;
      return reply;
    });
    window().append_track({"t", platform().mobile_api_base() + "/audio/t"});
    widget<QListWidget>("Listbox1")->selectAll();
  }

  QProgressBar* bar() { return widget<QProgressBar>("Progressbar1"); }

  // Downloads the selected track with `typed` in Entry3; true once the bar
  // shows the run's end.
  bool download(const std::string& typed) {
    type_into("Entry3", typed);
    click("Button2");
    return wait_for_workers() && QTest::qWaitFor(
                                     [&] {
                                       const auto state =
                                           static_cast<ProgressState>(bar()->property("progressState").toInt());
                                       return state == ProgressState::done || state == ProgressState::failed;
                                     },
                                     5000);
  }

  TempFolder work_;
  TempFolder home_;
};

TEST_F(DownloadFolderFieldTest, BlanksAroundTheFolderAreNoPartOfIt) {
  const ScopedWorkingFolder in_work(work_.path());
  const ScopedEnv home("HOME", path_to_utf8(home_.path()));
  struct Case {
    std::string typed;
    fs::path file;
  };
  const std::vector<Case> cases = {
      {" " + path_to_utf8(work_.path() / "a") + " ", work_.path() / "a" / "t.mp3"},
      {"b\t", work_.path() / "b" / "t.mp3"},
      {"\xE3\x80\x80~/\xE9\x9F\xB3\xE4\xB9\x90 ", home_.path() / "\xE9\x9F\xB3\xE4\xB9\x90" / "t.mp3"},
      {"   ", work_.path() / "t.mp3"},
      {"~", home_.path() / "t.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(download(c.typed));
    EXPECT_EQ(bar()->text().toStdString(), "下载完成 共1首");
    EXPECT_TRUE(fs::is_regular_file(c.file)) << c.file;
  }
  EXPECT_FALSE(fs::exists(work_.path() / " ")) << "no folder named by a blank";
}

TEST_F(DownloadFolderFieldTest, ALocalCauseIsNamedOnTheBar) {
  put_file(work_.path() / "a file", "not a folder");
  struct Case {
    const char* name;
    std::string typed;
    std::optional<std::string> home;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"the folder is a file", path_to_utf8(work_.path() / "a file"), "/", "失败：下载目录不是文件夹"},
      {"inside a file", path_to_utf8(work_.path() / "a file" / "sub"), "/", "失败：下载目录不是文件夹"},
      {"no home folder", "~/Music", std::nullopt, "失败：找不到主目录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnv home("HOME", c.home);
    ASSERT_TRUE(download(c.typed));
    EXPECT_EQ(bar()->text().toStdString(), c.text);
  }
}

// A worker whose set-up fails (here: its working folder is gone) ends on the
// bar and with one line on stderr, like a failure of its action.
TEST_F(DownloadFolderFieldTest, AFailedSetUpEndsOnTheBar) {
  const fs::path gone = work_.path() / "gone";
  fs::create_directory(gone);
  {
    const ScopedWorkingFolder in_gone(gone);
    fs::remove(gone);
    ::testing::internal::CaptureStderr();
    click("Button1");
    const bool ended = wait_for_workers();
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1) << stderr_text;
    EXPECT_EQ(stderr_text.rfind("search: ", 0), 0u) << stderr_text;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar()->text() == QStringLiteral("失败：无法读取工作目录"); }, 5000))
      << bar()->text().toStdString();
  // The window goes on: the next action runs.
  type_into("Entry2", "https://www.quorvane.com/album/20250001");
  click("Button3");
  ASSERT_TRUE(wait_for_workers());
  EXPECT_EQ(entries("Listbox1").size(), 12u);
}

}  // namespace
}  // namespace quorvane::test
