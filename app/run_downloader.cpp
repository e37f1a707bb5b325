#include "app/run_downloader.h"

#include <QApplication>

#include "app/downloader_app.h"

namespace quorvane {

int run_downloader(const AppConfig& config) {
  DownloaderApp app(config);
  app.window().show();
  const int status = QApplication::exec();
  app.shut_down();
  return status;
}

}  // namespace quorvane
