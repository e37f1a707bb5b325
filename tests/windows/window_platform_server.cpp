// The fake platform the Windows window test drives the packaged program
// against (scripts/windows_window_test.sh): a native process on fixed ports
// of 127.0.0.1, with two small albums found by the keyword 窗口测试:
//
//   30000001  two tracks; the second one's audio fails once (503), then arrives
//   30000002  two tracks; the second one's audio answers 404
//   30000003  tracks of 2, 8 and 2 MiB at 1 MiB/s, found by no keyword
//             (scripts/windows_bar_test.sh: the bar's speed)
//
//   window_platform_server WEB_PORT MOBILE_PORT CA_FILE EXPECTED_DIR
//
// Writes the CA of the web server's certificate to CA_FILE and the audio of
// every track that arrives to EXPECTED_DIR/<album>-<track>.mp3, prints
// "ready" and then one line "answer STATUS TARGET" for every answer sent,
// until its standard input closes.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "sim/fake_platform.h"
#include "sim/silent_mp3.h"

namespace {

using quorvane::sim::Album;
using quorvane::sim::Catalogue;
using quorvane::sim::Track;

Catalogue window_catalogue() {
  Album retried{30000001, "窗口测试 重试专辑", {{"第1集 开始"}, {"第2集 重试"}}};
  retried.tracks[1].flaky_failures = 1;
  Album failing{30000002, "窗口测试 失败专辑", {{"第1集 成功"}, {"第2集 失败"}}};
  failing.tracks[1].audio_status = 404;
  Album paced{30000003, "进度测试 慢速专辑", {{"第1集 慢速"}, {"第2集 慢速"}, {"第3集 慢速"}}};
  constexpr std::size_t kMiB = 1024 * 1024;
  for (std::size_t n = 0; n < paced.tracks.size(); ++n) {
    paced.tracks[n].audio_size = (n == 1 ? 8 : 2) * kMiB;
    paced.tracks[n].audio_bytes_per_second = kMiB;
  }
  return Catalogue{{retried, failing, paced}};
}

void write_expected(const Catalogue& catalogue, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const Album& album : catalogue.albums) {
    for (std::size_t n = 0; n < album.tracks.size(); ++n) {
      const Track& track = album.tracks[n];
      // Only the short tracks with their titles: the window test's downloads.
      if (track.audio_status != 200 || track.audio_size > 0) continue;
      std::ofstream out(folder / (std::to_string(album.id) + "-" + std::to_string(n + 1) + ".mp3"), std::ios::binary);
      const std::string audio = quorvane::sim::silent_mp3(track.title);
      out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5) {
    std::cerr << "usage: window_platform_server WEB_PORT MOBILE_PORT CA_FILE EXPECTED_DIR\n";
    return 2;
  }
  try {
    std::mutex output;
    quorvane::sim::FakePlatform::Options options;
    options.web_port = std::stoi(argv[1]);
    options.mobile_port = std::stoi(argv[2]);
    options.catalogue = window_catalogue();
    options.on_answer_sent = [&output](const quorvane::sim::Request& request, int status, std::size_t) {
      const std::lock_guard lock(output);
      std::cout << "answer " << status << " " << request.target << std::endl;
    };
    write_expected(options.catalogue, argv[4]);
    quorvane::sim::FakePlatform platform(std::move(options));
    std::filesystem::copy_file(platform.ca_file(), argv[3], std::filesystem::copy_options::overwrite_existing);
    {
      const std::lock_guard lock(output);
      std::cout << "ready " << platform.web_base() << " " << platform.mobile_api_base() << std::endl;
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
  } catch (const std::exception& failure) {
    std::cerr << "window_platform_server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
