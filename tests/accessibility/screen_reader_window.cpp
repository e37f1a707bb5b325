// The program's window as the screen reader test meets it: the real window,
// with the fake platform on loopback behind it. A search for "失败" is slow
// to answer (so its start shows on the bar), waits once (503, a second) and
// then fails (404); one for "慢" fails (404) after 1.5 s, for "更慢" after
// 2.5 s; every other keyword gets the demo's albums.
#include <QApplication>

#include <chrono>
#include <optional>

#include "app/run_downloader.h"
#include "platform/curl_global.h"
#include "sim/fake_platform.h"

int main(int argc, char* argv[]) {
  const quorvane::CurlGlobal curl;
  QApplication application(argc, argv);
  quorvane::sim::FakePlatform platform;
  platform.set_handler([](const quorvane::sim::Request& request) -> std::optional<quorvane::sim::Reply> {
    const auto keyword = request.params.find("kw");
    if (request.server != "web" || keyword == request.params.end()) return std::nullopt;
    quorvane::sim::Reply reply;
    if (keyword->second == "慢" || keyword->second == "更慢") {
      reply.status = 404;
      reply.stall = std::chrono::milliseconds(keyword->second == "慢" ? 1500 : 2500);
      return reply;
    }
    if (keyword->second != "失败") return std::nullopt;
    reply.status = request.attempt == 1 ? 503 : 404;
    if (request.attempt == 1) {
      reply.stall = std::chrono::milliseconds(300);
      reply.headers = {{"Retry-After", "1"}};
    }
    return reply;
  });
  quorvane::AppConfig config;
  config.endpoints = {platform.web_base(), platform.mobile_api_base()};
  config.http.ca_bundle = platform.ca_file();
  return quorvane::run_downloader(config);
}
