// GoogleTest main for tests that need a QApplication: the real window, on
// Linux on Qt's offscreen platform unless QT_QPA_PLATFORM names another, on
// Windows (under Wine) as Windows shows it; and libcurl set up once before
// any worker.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/curl_global.h"

int main(int argc, char* argv[]) {
#ifndef Q_OS_WIN
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
#endif
  testing::InitGoogleTest(&argc, argv);
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  // Each test closes its own window; the run goes on after that.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
