#include <QApplication>

#include <cstdio>

#include "app/run_downloader.h"
#include "platform/curl_global.h"

int main(int argc, char* argv[]) {
  // A failure's line reaches a user's "2> log.txt" as it is written, also
  // if the program crashes later: Windows' C runtime buffers standard error
  // whole when it goes to a file or a pipe, and knows no line buffering.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  quorvane::AppConfig config;
  config.endpoints = {QUORVANE_WEB_BASE, QUORVANE_MOBILE_API_BASE};
  config.http.ca_bundle = QUORVANE_CA_BUNDLE;
  config.http.user_proxy = true;
  return quorvane::run_downloader(config);
}
