// bench_download: download throughput and memory of the download action.
//
// Downloads ten 20 MiB tracks and one 200 MiB track from the fake platform
// on loopback through the real download action over one worker's session,
// into a temp folder (removed afterwards). The ten tracks are timed against
// the curl program fetching the same ten URLs in one process (so it keeps
// its connection), writing to /dev/null as asked, and, for reference, to
// files. For the 200 MiB track the peak resident memory of this process
// above its size just before the download (VmHWM reset through
// /proc/self/clear_refs) is compared with the body's size. The fake server
// runs in this process too; it generates the body in 64 KiB chunks, so its
// share of the peak is small but included. To show where the time goes it
// also times the same fetches with nothing written, and the same writes with
// nothing fetched.
// Goals: ten tracks within 1.15x of curl; peak extra memory at most 1.25x the largest body.
//
// Run: bench_download [runs]   (default 3; needs curl on PATH and ~420 MB free in the temp folder)
#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "actions/download.h"
#include "files/atomic_file.h"
#include "bench/download/audio_script.h"
#include "bench/support/child_process.h"
#include "bench/support/figures.h"
#include "bench/support/memory_status.h"
#include "bench/support/recording_ops.h"
#include "bench/support/run_count.h"
#include "bench/support/stopwatch.h"
#include "bench/support/temp_folder.h"
#include "platform/curl_global.h"
#include "platform/platform_client.h"
#include "sim/fake_platform.h"

namespace quorvane::bench {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kSmallSize = 20 * kMiB;
constexpr std::size_t kLargeSize = 200 * kMiB;
constexpr int kSmallTracks = 10;
constexpr double kSpeedGoal = 1.15;
constexpr double kMemoryGoal = 1.25;

struct Bench {
  sim::FakePlatform& platform;
  HttpOptions http;
  Endpoints endpoints;
  TempFolder& folder;
};

// The download action as its worker runs it, over one fresh session.
double download_tracks(Bench& bench, const std::vector<SelectedTrack>& tasks) {
  RecordingOps ui;
  ui.entry3 = bench.folder.path().string();
  ui.selection = tasks;
  Stopwatch clock;
  HttpSession session(bench.http, std::stop_token{});
  PlatformClient client(session, bench.endpoints);
  ActionContext context{ui, client, std::filesystem::current_path()};
  download(context);
  return clock.seconds();
}

// Where the action's time goes: the same fetches over the same client with
// nothing written...
double fetch_only(const Bench& bench, const std::vector<std::string>& urls) {
  Stopwatch clock;
  HttpSession session(bench.http, std::stop_token{});
  PlatformClient client(session, bench.endpoints);
  std::size_t bytes = 0;
  for (const std::string& url : urls) {
    bytes += client.fetch_audio(url, [](std::int64_t, std::int64_t) {}).body.size();
  }
  const double seconds = clock.seconds();
  if (bytes != urls.size() * kSmallSize) {
    std::fprintf(stderr, "fetched %zu bytes, expected %zu\n", bytes, urls.size() * kSmallSize);
  }
  return seconds;
}

// ...and the same files written as the action writes them, with nothing fetched.
double write_only(const Bench& bench, int files) {
  const std::string body(kSmallSize, '\x55');
  Stopwatch clock;
  for (int i = 0; i < files; ++i) {
    write_file_atomically(bench.folder.path() / ("write-" + std::to_string(i) + ".mp3"), body);
  }
  const double seconds = clock.seconds();
  bench.folder.empty_out();
  return seconds;
}

void check_files(const TempFolder& folder, std::size_t count, std::size_t size) {
  std::size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++found;
    if (entry.file_size() != size) {
      std::fprintf(stderr, "%s has %ju bytes, expected %zu\n", entry.path().c_str(),
                   static_cast<std::uintmax_t>(entry.file_size()), size);
    }
  }
  if (found != count) {
    std::fprintf(stderr, "the folder holds %zu files, expected %zu\n", found, count);
  }
}

// curl fetching every URL in one process; `to_files` writes them into the folder.
double curl_fetch(const Bench& bench, const std::vector<std::string>& urls, bool to_files) {
  std::vector<std::string> arguments{"curl", "-s", "-f"};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    arguments.push_back("-o");
    arguments.push_back(to_files ? (bench.folder.path() / ("curl-" + std::to_string(i) + ".mp3")).string()
                                 : std::string("/dev/null"));
    arguments.push_back(urls[i]);
  }
  Stopwatch clock;
  const int status = run_child(arguments);
  const double seconds = clock.seconds();
  if (status != 0) {
    std::fprintf(stderr, "curl exited with %d\n", status);
  }
  return seconds;
}

struct LargeFigures {
  double seconds = 0;
  double curl_seconds = 0;
  double idle_mib = 0;
  double peak_extra_mib = 0;
  bool peak_reset = false;
};

LargeFigures large_run(Bench& bench) {
  const std::string url = large_track_url(bench.endpoints.mobile_api_base);
  LargeFigures figures;
  bench.folder.empty_out();
  figures.peak_reset = reset_peak_resident();
  const std::size_t idle_kib = status_kib("VmRSS");
  figures.seconds = download_tracks(bench, {{0, "large", url}});
  const std::size_t peak_kib = status_kib("VmHWM");
  figures.idle_mib = static_cast<double>(idle_kib) / 1024.0;
  figures.peak_extra_mib = static_cast<double>(peak_kib - std::min(peak_kib, idle_kib)) / 1024.0;
  check_files(bench.folder, 1, kLargeSize);
  bench.folder.empty_out();
  figures.curl_seconds = curl_fetch(bench, {url}, false);
  std::printf("200 MiB: ours %.3f s, curl %.3f s; idle RSS %.1f MiB, peak extra %.1f MiB "
              "(%.2fx body)%s\n",
              figures.seconds, figures.curl_seconds, figures.idle_mib, figures.peak_extra_mib,
              figures.peak_extra_mib * static_cast<double>(kMiB) / static_cast<double>(kLargeSize),
              figures.peak_reset ? "" : " [VmHWM reset refused: peak is the process's lifetime peak]");
  return figures;
}

struct SmallFigures {
  double seconds = 0;
  double curl_null_seconds = 0;
  double curl_files_seconds = 0;
  double fetch_only_seconds = 0;
  double write_only_seconds = 0;
  std::size_t connections = 0;
};

SmallFigures small_run(Bench& bench) {
  std::vector<SelectedTrack> tasks;
  std::vector<std::string> urls;
  for (int i = 1; i <= kSmallTracks; ++i) {
    urls.push_back(small_track_url(bench.endpoints.mobile_api_base, i));
    tasks.push_back({static_cast<std::size_t>(i - 1), "第" + std::to_string(i) + "集", urls.back()});
  }
  SmallFigures figures;
  bench.folder.empty_out();
  bench.platform.clear_requests();
  figures.seconds = download_tracks(bench, tasks);
  figures.connections = bench.platform.connections("mobile");
  check_files(bench.folder, kSmallTracks, kSmallSize);
  bench.folder.empty_out();
  figures.curl_null_seconds = curl_fetch(bench, urls, false);
  figures.curl_files_seconds = curl_fetch(bench, urls, true);
  bench.folder.empty_out();
  figures.fetch_only_seconds = fetch_only(bench, urls);
  figures.write_only_seconds = write_only(bench, kSmallTracks);
  std::printf("10 x 20 MiB: ours %.3f s on %zu connection(s), curl to /dev/null %.3f s, "
              "curl to files %.3f s; our client fetching only %.3f s, our file writes only %.3f s\n",
              figures.seconds, figures.connections, figures.curl_null_seconds,
              figures.curl_files_seconds, figures.fetch_only_seconds, figures.write_only_seconds);
  return figures;
}

int run(int runs) {
  const CurlGlobal curl;
  sim::FakePlatform platform;
  platform.set_handler(audio_files(kSmallSize, kLargeSize));
  TempFolder folder("quorvane-bench-download-");
  Bench bench{platform, {}, {platform.web_base(), platform.mobile_api_base()}, folder};
  bench.http.ca_bundle = platform.ca_file();
  std::printf("download: mobile server %s, files into %s\n", bench.endpoints.mobile_api_base.c_str(),
              folder.path().c_str());

  std::vector<double> large_ours, large_curl, extra, small_ours, small_curl, small_curl_files,
      ratio, ratio_files, fetches, writes;
  for (int i = 0; i < runs; ++i) {
    const LargeFigures large = large_run(bench);
    large_ours.push_back(large.seconds);
    large_curl.push_back(large.curl_seconds);
    extra.push_back(large.peak_extra_mib);
    const SmallFigures small = small_run(bench);
    small_ours.push_back(small.seconds);
    small_curl.push_back(small.curl_null_seconds);
    small_curl_files.push_back(small.curl_files_seconds);
    ratio.push_back(small.seconds / small.curl_null_seconds);
    ratio_files.push_back(small.seconds / small.curl_files_seconds);
    fetches.push_back(small.fetch_only_seconds);
    writes.push_back(small.write_only_seconds);
    std::fflush(stdout);
  }
  const Spread ratio_spread = spread_of(ratio);
  const Spread extra_spread = spread_of(extra);
  const double body_mib = static_cast<double>(kLargeSize) / static_cast<double>(kMiB);
  std::printf("summary, median (min .. max) of %d runs:\n", runs);
  std::printf("  10 x 20 MiB, ours              : %s s\n", spread_text(spread_of(small_ours), 3).c_str());
  std::printf("  10 x 20 MiB, curl to /dev/null : %s s\n", spread_text(spread_of(small_curl), 3).c_str());
  std::printf("  10 x 20 MiB, curl to files     : %s s\n", spread_text(spread_of(small_curl_files), 3).c_str());
  std::printf("  10 x 20 MiB, our client only   : %s s (fetched, not written)\n", spread_text(spread_of(fetches), 3).c_str());
  std::printf("  10 x 20 MiB, our writes only   : %s s (written as the action does, not fetched)\n", spread_text(spread_of(writes), 3).c_str());
  std::printf("  ratio ours / curl (/dev/null)  : %s\n", spread_text(ratio_spread, 2).c_str());
  std::printf("  ratio ours / curl (files)      : %s\n", spread_text(spread_of(ratio_files), 2).c_str());
  std::printf("  200 MiB, ours                  : %s s\n", spread_text(spread_of(large_ours), 3).c_str());
  std::printf("  200 MiB, curl to /dev/null     : %s s\n", spread_text(spread_of(large_curl), 3).c_str());
  std::printf("  200 MiB, peak extra memory     : %s MiB = %.2fx the body (median)\n",
              spread_text(extra_spread, 1).c_str(), extra_spread.median / body_mib);
  // Our run writes every track to a file; curl writing the same files is the
  // like-for-like figure, curl to /dev/null the bare transfer.
  const Spread files_spread = spread_of(ratio_files);
  std::printf("goal, ten tracks within %.2fx of curl writing the same files: %s (median %.2fx)\n",
              kSpeedGoal, files_spread.median <= kSpeedGoal ? "met" : "MISSED", files_spread.median);
  std::printf("goal, ten tracks within %.2fx of curl to /dev/null: %s (median %.2fx)\n", kSpeedGoal,
              ratio_spread.median <= kSpeedGoal ? "met" : "MISSED", ratio_spread.median);
  std::printf("goal, peak extra memory at most %.2fx the body: %s (median %.2fx)\n", kMemoryGoal,
              extra_spread.median / body_mib <= kMemoryGoal ? "met" : "MISSED",
              extra_spread.median / body_mib);
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) {
  return quorvane::bench::run(quorvane::bench::run_count(argc, argv, 3));
}
