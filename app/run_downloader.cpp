#include "app/run_downloader.h"

#include <QApplication>

#include "app/downloader_app.h"
#include "app/qt_chinese_texts.h"
#include "app/window_icon.h"

namespace quorvane {

int run_downloader(const AppConfig& config) {
  const QtChineseTexts qt_texts;
  // Decoded on the UI thread: on a thread of its own, beside the window
  // being built, the Windows build crashed in Qt's image reading at start-up.
  DownloaderApp app(config);
  QApplication::setWindowIcon(window_icon(window_icon_pictures()));
  app.window().show();
  const int status = QApplication::exec();
  app.shut_down();
  return status;
}

}  // namespace quorvane
