#include <QApplication>

#include "platform/curl_global.h"
#include "app/run_downloader.h"

int main(int argc, char* argv[]) {
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  quorvane::AppConfig config;
  config.endpoints = {QUORVANE_WEB_BASE, QUORVANE_MOBILE_API_BASE};
  config.http.ca_bundle = QUORVANE_CA_BUNDLE;
  config.http.user_proxy = true;
  return quorvane::run_downloader(config);
}
