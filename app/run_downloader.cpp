#include "app/run_downloader.h"

#include <QApplication>

#include "app/downloader_app.h"
#include "app/qt_chinese_texts.h"
#include "app/window_icon.h"

namespace quorvane {

int run_downloader(const AppConfig& config) {
  const QtChineseTexts qt_texts;
  QApplication::setWindowIcon(window_icon());
  DownloaderApp app(config);
  app.window().show();
  const int status = QApplication::exec();
  app.shut_down();
  return status;
}

}  // namespace quorvane
