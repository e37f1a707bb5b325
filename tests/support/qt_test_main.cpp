// GoogleTest main for tests that need a QApplication: the real window on
// Qt's offscreen platform, and libcurl set up once before any worker.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/curl_global.h"

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  testing::InitGoogleTest(&argc, argv);
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  // Each test closes its own window; the run goes on after that.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
