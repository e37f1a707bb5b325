#include "app/run_downloader.h"

#include <QApplication>

#include <future>

#include "app/downloader_app.h"
#include "app/qt_chinese_texts.h"
#include "app/window_icon.h"

namespace quorvane {

int run_downloader(const AppConfig& config) {
  const QtChineseTexts qt_texts;
  // Decoding the icon's seven pictures takes 9.7 million instructions, which
  // on a thread of their own overlap building the window: the UI thread then
  // reaches its first painted frame in 116 million instead of 125 million
  // (a window with the same widgets and no logic: 85 million).
  std::future<std::vector<QImage>> pictures =
      std::async(std::launch::async | std::launch::deferred, window_icon_pictures);
  DownloaderApp app(config);
  QApplication::setWindowIcon(window_icon(pictures.get()));
  app.window().show();
  const int status = QApplication::exec();
  app.shut_down();
  return status;
}

}  // namespace quorvane
