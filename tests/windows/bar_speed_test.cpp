// The window built for Windows, under Wine, downloads an album over a line of
// known speed from the native fake platform (window_platform_server, album
// 30000003: tracks of 2, 8 and 2 MiB at 1 MiB/s): the bar's speed and times
// left agree with the line as they do in the native build. Every reading is
// printed as "bar: TEXT", so that scripts/windows_bar_test.sh can take its
// screenshot while the estimate is on the bar.
//
//   QUORVANE_PEER_WEB, QUORVANE_PEER_MOBILE: the platform's bases
//   QUORVANE_PEER_CA: the CA file of its web server
//   QUORVANE_DOWNLOADS: the folder to download into
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/downloader_app.h"
#include "tests/support/bar_reading.h"

namespace quorvane::test {
namespace {

constexpr double kRate = BarReading::kMiB;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Runs the window's events until `done` holds or `timeout_ms` have passed.
bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  return true;
}

class BarSpeedUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (environment("QUORVANE_PEER_MOBILE").empty()) GTEST_SKIP() << "no platform given (QUORVANE_PEER_*)";
    // The window as Windows shows it, not drawn off the screen.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    AppConfig config;
    config.endpoints = {environment("QUORVANE_PEER_WEB"), environment("QUORVANE_PEER_MOBILE")};
    config.http.ca_bundle = environment("QUORVANE_PEER_CA");
    app_ = std::make_unique<DownloaderApp>(config);
    app_->window().show();
  }

  template <class Widget>
  Widget* widget(const char* name) {
    auto* found = app_->window().findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  std::unique_ptr<DownloaderApp> app_;
};

TEST_F(BarSpeedUnderWine, ShowsTheLinesSpeedAndTheTimeLeftOfTheTrackAndOfTheSelection) {
  widget<QLineEdit>("Entry2")->setText(QStringLiteral("https://www.quorvane.com/album/30000003"));
  widget<QPushButton>("Button3")->click();
  auto* tracks = widget<QListWidget>("Listbox1");
  ASSERT_TRUE(pump_until([&] { return tracks->count() == 3; }, 30000)) << "the album's three tracks";
  tracks->selectAll();
  widget<QLineEdit>("Entry3")->setText(QString::fromUtf8(environment("QUORVANE_DOWNLOADS").c_str()));
  widget<QPushButton>("Button2")->click();

  auto* bar = widget<QProgressBar>("Progressbar1");
  std::vector<BarReading> readings;
  ASSERT_TRUE(pump_until(
      [&] {
        const QString text = bar->text();
        if (readings.empty() || readings.back().text != text) {
          std::printf("bar: %s\n", text.toUtf8().constData());
          std::fflush(stdout);
        }
        readings.push_back({BarReading::Clock::now(), text});
        return app_->workers().running() == 0;
      },
      60000))
      << "the download did not end within a minute";
  expect_speed_and_times_left(readings, kRate);

  std::uintmax_t bytes = 0;
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(environment("QUORVANE_DOWNLOADS")))) {
    ++files;
    bytes += entry.file_size();
  }
  EXPECT_EQ(files, 3);
  EXPECT_EQ(bytes, static_cast<std::uintmax_t>(12 * BarReading::kMiB));
}

}  // namespace
}  // namespace quorvane::test
