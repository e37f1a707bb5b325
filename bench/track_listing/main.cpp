// bench_track_listing: listing a very large album in the real window.
//
// Opens an album of 10,000 tracks (500 pages of 20) from the fake platform
// through the real window on Qt's offscreen platform, as the user does:
// the album's link typed into Entry2 and a click on Button3. Measures the
// wall time until the worker ends, the connections the mobile server saw,
// and how long the UI thread could not respond: a 1 ms precise timer on the
// UI thread records the gaps between its ticks (longest gap, p99). For the
// gaps over one frame it prints the UI thread's own CPU time in the gap, and
// which event deliveries took longest, so a stall can be traced to its cause.
// Goal: one connection; no stall longer than 16 ms.
//
// Run: bench_track_listing [runs]   (default 2; QT_QPA_PLATFORM defaults to offscreen)
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/downloader_app.h"
#include "bench/support/figures.h"
#include "bench/support/run_count.h"
#include "bench/support/stopwatch.h"
#include "bench/track_listing/gap_probe.h"
#include "bench/track_listing/timed_application.h"
#include "bench/track_listing/track_script.h"
#include "platform/curl_global.h"
#include "sim/fake_platform.h"

namespace quorvane::bench {
namespace {

constexpr std::int64_t kPages = 500;
constexpr std::size_t kTracksPerPage = 20;
constexpr std::size_t kTracks = static_cast<std::size_t>(kPages) * kTracksPerPage;
constexpr double kFrameMs = 16.0;
constexpr int kWalkTimeoutMs = 300'000;
const char* const kLink = "https://www.quorvane.com/album/77770001";

struct ListingFigures {
  double seconds = 0;
  bool finished = false;
  std::size_t connections = 0;
  std::size_t requests = 0;
  int listbox1 = 0;
  int listbox2 = 0;
  double longest_gap_ms = 0;
  double busiest_cpu_ms = 0;
  double p99_gap_ms = 0;
  std::size_t ticks = 0;
  std::size_t stalls = 0;
};

// Runs the event loop until no worker is left. A plain event loop, not
// QTest::qWaitFor: that sleeps 10 ms between rounds, which the probe would
// count as stalls of the window.
bool run_until_workers_end(DownloaderApp& app, int timeout_ms) {
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (app.workers().running() == 0) {
      loop.quit();
    }
  });
  bool timed_out = false;
  QTimer::singleShot(timeout_ms, &loop, [&] {
    timed_out = true;
    loop.quit();
  });
  poll.start();
  loop.exec();
  return !timed_out;
}

// Lets the window settle (first paint and layout) before anything is timed.
void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::size_t mobile_requests(const sim::FakePlatform& platform) {
  std::size_t count = 0;
  for (const sim::Request& request : platform.requests()) {
    count += request.server == "mobile" ? 1 : 0;
  }
  return count;
}

void print_stalls(const GapProbe& probe, const TimedApplication& application) {
  const Stall& worst = probe.longest();
  std::printf("  longest gap at %.0f ms into the walk: %.2f ms wall, %.2f ms UI-thread CPU\n",
              worst.at_ms, worst.gap_ms, worst.cpu_ms);
  const Stall& busiest = probe.busiest();
  std::printf("  busiest gap at %.0f ms into the walk: %.2f ms wall, %.2f ms UI-thread CPU\n",
              busiest.at_ms, busiest.gap_ms, busiest.cpu_ms);
  std::size_t busy = 0;
  for (const Stall& stall : probe.stalls()) {
    busy += stall.cpu_ms > kFrameMs / 2 ? 1 : 0;
  }
  std::printf("  gaps over %.0f ms with the UI thread busy over half of it: %zu of %zu\n", kFrameMs,
              busy, probe.stalls().size());
  const std::size_t shown = std::min<std::size_t>(probe.stalls().size(), 8);
  for (std::size_t i = 0; i < shown; ++i) {
    const Stall& stall = probe.stalls()[i];
    std::printf("  stall at %8.1f ms: %7.2f ms wall, %7.2f ms UI-thread CPU\n", stall.at_ms,
                stall.gap_ms, stall.cpu_ms);
  }
  std::printf("  event deliveries on the UI thread, by the most CPU one delivery used:\n");
  std::printf("    %-18s %-34s %7s %9s %9s | %9s %9s %9s\n", "event", "receiver", "count",
              "max CPU", "total CPU", "max wall", "its CPU", "at");
  for (const DeliveryCost& cost : application.costliest(10)) {
    std::printf("    %-18s %-34s %7zu %6.2f ms %6.0f ms | %6.2f ms %6.2f ms %7.0f ms\n",
                cost.event.c_str(), cost.receiver.c_str(), cost.count, cost.most_cpu_ms,
                cost.total_cpu_ms, cost.longest_ms, cost.longest_cpu_ms, cost.longest_at_ms);
  }
}

ListingFigures list_album_once(TimedApplication& application) {
  sim::FakePlatform platform;
  platform.set_handler(track_pages(kPages, kTracksPerPage, platform.mobile_api_base()));
  AppConfig config;
  config.endpoints = {platform.web_base(), platform.mobile_api_base()};
  config.http.ca_bundle = platform.ca_file();
  DownloaderApp app(config);
  app.window().show();
  settle(200);

  auto* entry2 = app.window().findChild<QLineEdit*>(QStringLiteral("Entry2"));
  auto* button3 = app.window().findChild<QPushButton*>(QStringLiteral("Button3"));
  auto* listbox1 = app.window().findChild<QListWidget*>(QStringLiteral("Listbox1"));
  auto* listbox2 = app.window().findChild<QListWidget*>(QStringLiteral("Listbox2"));
  if (!entry2 || !button3 || !listbox1 || !listbox2) {
    std::fprintf(stderr, "the window lacks Entry2, Button3, Listbox1 or Listbox2\n");
    std::exit(1);
  }
  entry2->setText(QString::fromUtf8(kLink));
  platform.clear_requests();

  GapProbe probe(std::chrono::milliseconds(1), kFrameMs);
  probe.start();
  application.start_recording();
  Stopwatch clock;
  QTest::mouseClick(button3, Qt::LeftButton);
  const bool finished = run_until_workers_end(app, kWalkTimeoutMs);
  const double seconds = clock.seconds();
  application.stop_recording();
  probe.stop();

  ListingFigures figures;
  figures.seconds = seconds;
  figures.finished = finished;
  figures.connections = platform.connections("mobile");
  figures.requests = mobile_requests(platform);
  figures.listbox1 = listbox1->count();
  figures.listbox2 = listbox2->count();
  figures.longest_gap_ms = probe.longest().gap_ms;
  figures.busiest_cpu_ms = probe.busiest().cpu_ms;
  figures.p99_gap_ms = percentile(probe.gaps_ms(), 0.99);
  figures.ticks = probe.gaps_ms().size();
  figures.stalls = probe.stalls().size();

  std::printf("run: %.3f s%s, %zu mobile requests on %zu connections, Listbox1 %d, Listbox2 %d\n",
              figures.seconds, finished ? "" : " (TIMED OUT)", figures.requests,
              figures.connections, figures.listbox1, figures.listbox2);
  std::printf("  UI gaps: %zu ticks, longest %.2f ms, p99 %.2f ms, %zu gaps over %.0f ms\n",
              figures.ticks, figures.longest_gap_ms, figures.p99_gap_ms, figures.stalls, kFrameMs);
  print_stalls(probe, application);
  std::fflush(stdout);
  return figures;
}

int run(TimedApplication& application, int runs) {
  std::printf("track listing: %zu tracks (%lld pages x %zu) through the window, link %s\n", kTracks,
              static_cast<long long>(kPages), kTracksPerPage, kLink);
  std::vector<ListingFigures> all;
  for (int i = 0; i < runs; ++i) {
    all.push_back(list_album_once(application));
  }
  std::vector<double> seconds, longest, busiest, p99, connections;
  bool complete = true;
  bool one_connection = true;
  bool smooth = true;
  for (const ListingFigures& f : all) {
    seconds.push_back(f.seconds);
    longest.push_back(f.longest_gap_ms);
    busiest.push_back(f.busiest_cpu_ms);
    p99.push_back(f.p99_gap_ms);
    connections.push_back(static_cast<double>(f.connections));
    complete = complete && f.finished && f.listbox1 == static_cast<int>(kTracks) &&
               f.listbox2 == static_cast<int>(kTracks);
    one_connection = one_connection && f.connections == 1;
    smooth = smooth && f.longest_gap_ms <= kFrameMs;
  }
  std::printf("summary, median (min .. max) of %d runs:\n", runs);
  std::printf("  wall time         : %s s\n", spread_text(spread_of(seconds), 3).c_str());
  std::printf("  mobile connections: %s\n", spread_text(spread_of(connections), 0).c_str());
  std::printf("  longest UI gap    : %s ms\n", spread_text(spread_of(longest), 2).c_str());
  std::printf("  p99 UI gap        : %s ms\n", spread_text(spread_of(p99), 2).c_str());
  std::printf("  most UI-thread CPU in one gap: %s ms\n", spread_text(spread_of(busiest), 2).c_str());
  std::printf("all %zu tracks in both lists: %s\n", kTracks, complete ? "yes" : "NO");
  std::printf("goal, one connection: %s\n", one_connection ? "met" : "MISSED");
  std::printf("goal, no UI stall over %.0f ms: %s\n", kFrameMs, smooth ? "met" : "MISSED");
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  const int runs = quorvane::bench::run_count(argc, argv, 2);
  const quorvane::CurlGlobal curl;
  quorvane::bench::TimedApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return quorvane::bench::run(application, runs);
}
