// bench_search_walk: how the album search walks many result pages.
//
// Walks 200 search pages (20 albums each) plus the probe against the fake
// platform on loopback, through the real search action over one worker's
// HttpSession and PlatformClient, as a search worker does. Prints how many
// connections the HTTPS web server saw and the time per page. Then sends the
// same 201 requests with a fresh session each (a new connection and TLS
// handshake every time), to show what reusing the connection is worth.
// Goal: one connection per host per walk.
//
// Run: bench_search_walk [runs]   (default 3 runs of each kind)
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "actions/search.h"
#include "bench/search_walk/search_script.h"
#include "bench/support/figures.h"
#include "bench/support/recording_ops.h"
#include "bench/support/run_count.h"
#include "bench/support/stopwatch.h"
#include "platform/curl_global.h"
#include "platform/percent_encoding.h"
#include "platform/platform_client.h"
#include "sim/fake_platform.h"

namespace quorvane::bench {
namespace {

constexpr std::int64_t kPages = 200;
constexpr std::size_t kDocsPerPage = 20;
constexpr std::int64_t kRequests = kPages + 1;  // the probe, then every page
const char* const kKeyword = "有声 bench";

struct WalkFigures {
  double seconds = 0;
  std::size_t connections = 0;
  std::size_t requests = 0;
};

std::size_t web_requests(const sim::FakePlatform& platform) {
  std::size_t count = 0;
  for (const sim::Request& request : platform.requests()) {
    count += request.server == "web" ? 1 : 0;
  }
  return count;
}

// The search action as its worker runs it: one session for the whole walk.
WalkFigures walk_with_one_session(sim::FakePlatform& platform, const HttpOptions& http,
                                  const Endpoints& endpoints) {
  platform.clear_requests();
  RecordingOps ui;
  ui.entry1 = kKeyword;
  Stopwatch clock;
  double seconds = 0;
  {
    HttpSession session(http, std::stop_token{});
    PlatformClient client(session, endpoints);
    ActionContext context{ui, client, std::filesystem::current_path()};
    search(context);
    seconds = clock.seconds();
  }
  if (ui.rows.size() != static_cast<std::size_t>(kPages) * kDocsPerPage) {
    std::fprintf(stderr, "walk listed %zu albums, expected %zu\n", ui.rows.size(),
                 static_cast<std::size_t>(kPages) * kDocsPerPage);
  }
  return {seconds, platform.connections("web"), web_requests(platform)};
}

// The same requests, each over a session of its own.
WalkFigures walk_with_fresh_sessions(sim::FakePlatform& platform, const HttpOptions& http,
                                     const Endpoints& endpoints) {
  platform.clear_requests();
  const std::string keyword = percent_encode(kKeyword);
  Stopwatch clock;
  std::size_t docs = 0;
  for (std::int64_t request = 0; request < kRequests; ++request) {
    HttpSession session(http, std::stop_token{});
    PlatformClient client(session, endpoints);
    const std::optional<std::int64_t> page =
        request == 0 ? std::nullopt : std::optional<std::int64_t>(request);
    const nlohmann::json answer = client.album_search(keyword, page);
    docs += answer["data"]["result"]["response"]["docs"].size();
  }
  const double seconds = clock.seconds();
  if (docs != static_cast<std::size_t>(kRequests) * kDocsPerPage) {
    std::fprintf(stderr, "fresh sessions saw %zu albums\n", docs);
  }
  return {seconds, platform.connections("web"), web_requests(platform)};
}

void report(const char* kind, const std::vector<WalkFigures>& runs) {
  std::vector<double> totals;
  std::vector<double> per_page;
  std::vector<double> connections;
  for (const WalkFigures& run : runs) {
    totals.push_back(run.seconds * 1000.0);
    per_page.push_back(run.seconds * 1000.0 / static_cast<double>(kRequests));
    connections.push_back(static_cast<double>(run.connections));
  }
  std::printf("%s: median (min .. max) of %zu runs\n", kind, runs.size());
  std::printf("  web connections : %s\n", spread_text(spread_of(connections), 0).c_str());
  std::printf("  total time      : %s ms\n", spread_text(spread_of(totals), 1).c_str());
  std::printf("  time per request: %s ms\n", spread_text(spread_of(per_page), 3).c_str());
}

int run(int runs) {
  const CurlGlobal curl;
  sim::FakePlatform platform;
  platform.set_handler(search_pages(kPages, kDocsPerPage));
  HttpOptions http;
  http.ca_bundle = platform.ca_file();
  const Endpoints endpoints{platform.web_base(), platform.mobile_api_base()};

  std::printf("search walk: probe + %lld pages x %zu albums, web server %s (HTTPS)\n",
              static_cast<long long>(kPages), kDocsPerPage, endpoints.web_base.c_str());
  std::vector<WalkFigures> shared;
  std::vector<WalkFigures> fresh;
  for (int i = 0; i < runs; ++i) {
    shared.push_back(walk_with_one_session(platform, http, endpoints));
    fresh.push_back(walk_with_fresh_sessions(platform, http, endpoints));
    std::printf("run %d: one session %.1f ms, %zu requests on %zu connections | "
                "fresh sessions %.1f ms, %zu requests on %zu connections\n",
                i + 1, shared.back().seconds * 1000.0, shared.back().requests,
                shared.back().connections, fresh.back().seconds * 1000.0, fresh.back().requests,
                fresh.back().connections);
  }
  report("one session per walk (the search worker)", shared);
  report("fresh session per request (comparison)", fresh);
  bool one_connection = true;
  for (const WalkFigures& walk : shared) {
    one_connection = one_connection && walk.connections == 1;
  }
  std::printf("goal, one connection per host per walk: %s\n", one_connection ? "met" : "MISSED");
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  return quorvane::bench::run(quorvane::bench::run_count(argc, argv, 3));
}
