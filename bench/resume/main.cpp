// bench_resume: a 200 MiB track whose connection breaks at 150 MiB.
//
// The download action fetches it from the fake platform on loopback over one
// worker's session, with the product's retry policy (so the figure includes
// the wait of about a second before the resume), into a temp folder (removed
// afterwards). The server's first answer breaks off after 150 MiB; a request
// for the rest (Range with If-Range) gets a 206. Printed: the bytes the
// server sent in all answers together, the time, the retry wait within it,
// and the peak resident memory of this process above its size just before
// the download (VmHWM reset through /proc/self/clear_refs), plus the body
// while it is held in a memory file (outside the resident size), against the
// body's size. The file is checked byte for byte against the served body.
// Beside it, the curl program does the same: one run that breaks, then
// `curl -C -` resuming into the same file.
// Goals: at most about 1.3x the body in bytes sent; peak extra memory at most 1.25x the body.
//
// Run: bench_resume [runs]   (default 3; needs curl on PATH and ~420 MB free in the temp folder)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>
#include <vector>

#include "actions/download.h"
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
#include "sim/ranges.h"
#include "sim/silent_mp3.h"

namespace quorvane::bench {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kTrackSize = 200 * kMiB;
constexpr std::size_t kBreakAt = 150 * kMiB;
constexpr double kTrafficGoal = 1.3;
constexpr double kMemoryGoal = 1.25;
constexpr const char* kPath = "/audio/bench/resume.mp3";

// Serves the track, breaking every request without a Range at kBreakAt, and
// counts what each answer sends.
sim::Handler breaking_track(std::atomic<std::size_t>& sent) {
  return [&sent](const sim::Request& request) -> std::optional<sim::Reply> {
    if (request.path != kPath) {
      return std::nullopt;
    }
    sim::Reply whole;
    whole.content_type = "audio/mpeg";
    whole.generated_size = kTrackSize;
    whole.headers = {{"ETag", "\"resume-bench-1\""}};
    sim::Reply reply = sim::serve_range(whole, request, sim::RangeSupport::honoured);
    if (request.headers.count("range") == 0) {
      reply.cut_after = kBreakAt;
    }
    const std::size_t length = reply.generated_size - std::min(reply.offset, reply.generated_size);
    sent += reply.cut_after ? std::min(*reply.cut_after, length) : length;
    return reply;
  };
}

// The file holds exactly the generated stream.
bool holds_the_track(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string_view frame = sim::silent_mp3_frame();
  std::vector<char> chunk(kMiB);
  std::size_t offset = 0;
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i, ++offset) {
      if (chunk[static_cast<std::size_t>(i)] != frame[offset % frame.size()]) {
        return false;
      }
    }
  }
  return offset == kTrackSize;
}

struct Figures {
  double seconds = 0;
  double wait_seconds = 0;
  double sent_ratio = 0;
  double extra_ratio = 0;
  double curl_seconds = 0;
  double curl_sent_ratio = 0;
};

Figures one_run(sim::FakePlatform& platform, std::atomic<std::size_t>& sent, const HttpOptions& http,
                const TempFolder& folder) {
  const std::string url = platform.mobile_api_base() + kPath;
  const auto body = static_cast<double>(kTrackSize);
  Figures figures;

  folder.empty_out();
  sent = 0;
  const bool peak_reset = reset_peak_resident();
  const std::size_t idle_kib = status_kib("VmRSS");
  std::size_t held_kib = 0;  // a body held in a memory file, outside the resident size
  {
    RecordingOps ui;
    ui.entry3 = folder.path().string();
    ui.selection = {{0, "resume", url}};
    Stopwatch clock;
    HttpSession session(http, std::stop_token{});
    PlatformClient client(session, {platform.web_base(), platform.mobile_api_base()});  // the product's retry policy
    std::chrono::milliseconds waited{0};
    client.on_retry([&](const RetryNotice& notice) {
      if (notice.phase == RetryNotice::Phase::waiting) waited += notice.wait;
    });
    ActionContext context{ui, client, std::filesystem::current_path()};
    const MemoryFilePeak held;
    download(context);
    held_kib = held.peak_kib();
    figures.seconds = clock.seconds();
    figures.wait_seconds = std::chrono::duration<double>(waited).count();
  }
  const std::size_t peak_kib = status_kib("VmHWM");
  figures.sent_ratio = static_cast<double>(sent.load()) / body;
  figures.extra_ratio = static_cast<double>(peak_kib - std::min(peak_kib, idle_kib) + held_kib) * 1024.0 / body;
  const bool intact = holds_the_track(folder.path() / "resume.mp3");
  std::printf(
      "ours: %.3f s (%.3f s of it waiting to retry), sent %.1f MiB = %.2fx the body, "
      "peak extra %.1f MiB = %.2fx the body, file %s%s\n",
      figures.seconds, figures.wait_seconds, static_cast<double>(sent.load()) / kMiB, figures.sent_ratio,
      figures.extra_ratio * body / kMiB, figures.extra_ratio,
      intact ? "byte for byte the track" : "DIFFERS from the track",
      peak_reset ? "" : " [VmHWM reset refused: peak is the process's lifetime peak]");

  folder.empty_out();
  sent = 0;
  const std::string file = (folder.path() / "curl.mp3").string();
  Stopwatch clock;
  const int broken = run_child({"curl", "-s", "-o", file, url});
  const int resumed = run_child({"curl", "-s", "-f", "-C", "-", "-o", file, url});
  figures.curl_seconds = clock.seconds();
  figures.curl_sent_ratio = static_cast<double>(sent.load()) / body;
  std::printf("curl: %.3f s (break exit %d, resume exit %d), sent %.2fx the body, file %s\n", figures.curl_seconds,
              broken, resumed, figures.curl_sent_ratio,
              holds_the_track(file) ? "byte for byte the track" : "DIFFERS from the track");
  folder.empty_out();
  return figures;
}

int run(int runs) {
  const CurlGlobal curl;
  sim::FakePlatform platform;
  std::atomic<std::size_t> sent{0};
  platform.set_handler(breaking_track(sent));
  TempFolder folder("quorvane-bench-resume-");
  HttpOptions http;
  http.ca_bundle = platform.ca_file();
  std::printf("resume: %zu MiB track breaking at %zu MiB, mobile server %s\n", kTrackSize / kMiB, kBreakAt / kMiB,
              platform.mobile_api_base().c_str());

  std::vector<double> seconds, waits, sent_ratio, extra, curl_seconds;
  for (int i = 0; i < runs; ++i) {
    const Figures figures = one_run(platform, sent, http, folder);
    seconds.push_back(figures.seconds);
    waits.push_back(figures.wait_seconds);
    sent_ratio.push_back(figures.sent_ratio);
    extra.push_back(figures.extra_ratio);
    curl_seconds.push_back(figures.curl_seconds);
    std::fflush(stdout);
  }
  const Spread sent_spread = spread_of(sent_ratio);
  const Spread extra_spread = spread_of(extra);
  std::printf("summary, median (min .. max) of %d runs:\n", runs);
  std::printf("  ours, time                 : %s s\n", spread_text(spread_of(seconds), 3).c_str());
  std::printf("  ours, waiting to retry     : %s s\n", spread_text(spread_of(waits), 3).c_str());
  std::printf("  curl, break then -C -      : %s s\n", spread_text(spread_of(curl_seconds), 3).c_str());
  std::printf("  ours, bytes sent / body    : %s\n", spread_text(sent_spread, 3).c_str());
  std::printf("  ours, peak extra / body    : %s\n", spread_text(extra_spread, 3).c_str());
  std::printf("goal, bytes sent at most %.2fx the body: %s (median %.2fx)\n", kTrafficGoal,
              sent_spread.median <= kTrafficGoal ? "met" : "MISSED", sent_spread.median);
  std::printf("goal, peak extra memory at most %.2fx the body: %s (median %.2fx)\n", kMemoryGoal,
              extra_spread.median <= kMemoryGoal ? "met" : "MISSED", extra_spread.median);
  return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv) { return quorvane::bench::run(quorvane::bench::run_count(argc, argv, 3)); }
