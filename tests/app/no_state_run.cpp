// One run of the program, started by FolderChooserTest with a temporary HOME:
// the real window picks the download folder through "选择目录", opens the
// dialog once more and cancels it, downloads a track into the picked folder
// and is closed. Takes the download folder as its argument; prints what went
// wrong and exits non-zero.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "app/downloader_app.h"
#include "platform/curl_global.h"
#include "sim/fake_platform.h"
#include "tests/support/folder_chooser_driver.h"

namespace quorvane::test {
namespace {

// Returns how many checks failed.
int run(const QString& downloads) {
  int failures = 0;
  auto check = [&failures](bool passed, const char* what) {
    if (!passed) {
      ++failures;
      std::fprintf(stderr, "failed: %s\n", what);
    }
  };
  sim::FakePlatform platform;
  platform.set_handler([](const sim::Request&) {
    sim::Reply reply;
    reply.content_type = "audio/mpeg";
    reply.body = "audio";
    return reply;
  });
  AppConfig config;
  config.endpoints = {platform.web_base(), platform.mobile_api_base()};
  config.http.ca_bundle = platform.ca_file();
  DownloaderApp app(config);
  MainWindow& window = app.window();
  window.show();
  auto* entry3 = window.findChild<QLineEdit*>(QStringLiteral("Entry3"));
  auto* choose = window.findChild<QPushButton*>(QStringLiteral("Button4"));

  bool shown = false;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    if ((shown = chooser != nullptr)) pick_folder(*chooser, downloads, QDialogButtonBox::Ok);
  });
  QTest::mouseClick(choose, Qt::LeftButton);
  check(shown, "the folder dialog opens");
  check(entry3->text() == QDir::toNativeSeparators(downloads), "the picked folder goes to Entry3");

  shown = false;
  when_folder_chooser_opens([&](FolderChooser* chooser) {
    if ((shown = chooser != nullptr)) pick_folder(*chooser, QDir::rootPath(), QDialogButtonBox::Cancel);
  });
  QTest::mouseClick(choose, Qt::LeftButton);
  check(shown, "the folder dialog opens again");
  check(entry3->text() == QDir::toNativeSeparators(downloads), "a cancelled dialog leaves Entry3");

  window.append_track({"曲一", platform.mobile_api_base() + "/audio/1"});
  window.findChild<QListWidget*>(QStringLiteral("Listbox1"))->item(0)->setSelected(true);
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
  check(QTest::qWaitFor([&app] { return app.workers().running() == 0; }, 20000), "the download ends");
  check(QFileInfo(downloads + QStringLiteral("/曲一.mp3")).isFile(), "the track is written");
  window.close();
  return failures;
}

}  // namespace
}  // namespace quorvane::test

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: no_state_run DOWNLOAD_FOLDER\n", stderr);
    return 2;
  }
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  return quorvane::test::run(QString::fromLocal8Bit(argv[1])) == 0 ? 0 : 1;
}
