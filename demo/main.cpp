// The downloader's window wired to the platform simulator, which runs in
// this process on loopback: for trying the whole road on a machine that
// cannot reach the platform.
#include <QApplication>

#include <cstdio>

#include "app/run_downloader.h"
#include "platform/curl_global.h"
#include "sim/fake_platform.h"

int main(int argc, char* argv[]) {
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  const quorvane::sim::FakePlatform platform;

  quorvane::AppConfig config;
  config.endpoints = {platform.web_base(), platform.mobile_api_base()};
  config.http.ca_bundle = platform.ca_file();
  std::printf("Demo platform: web %s, mobile %s\n", config.endpoints.web_base.c_str(),
              config.endpoints.mobile_api_base.c_str());
  for (const std::string& hint : quorvane::sim::demo_hints()) {
    std::printf("  %s\n", hint.c_str());
  }
  std::fflush(stdout);
  return quorvane::run_downloader(config);
}
