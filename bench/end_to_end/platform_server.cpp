// The fake platform as a process of its own, for the end-to-end bench: the
// program and curl talk to it over loopback, and it logs every request and
// every answer with its time, so the figures come from the server's side.
//
//   platform_server WEB_PORT MOBILE_PORT CA_FILE LOG_FILE [HOLD_MS MBIT_PER_S]
//
// With HOLD_MS and MBIT_PER_S it plays a platform across the internet: each
// answer starts HOLD_MS after its request has arrived, and audio goes out at
// MBIT_PER_S (megabits of 10^6 bits a second).
//
// Writes the CA that signed the web server's certificate to CA_FILE, prints
// "ready" once both servers listen, and runs until its standard input closes.
// A line "notify N" on its standard input is answered with "reached N" once
// N answers have been sent in all (or "timeout COUNT" after two minutes), so
// the bench waits for a phase without polling beside the program.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/end_to_end/bench_catalogue.h"
#include "sim/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// One line per event: "recv T SERVER PORT TARGET" when a request has been
// read, "sent T SERVER PORT STATUS BYTES TARGET" when the last byte of its
// answer has gone to the socket. T is in microseconds since the start.
class ExchangeLog {
 public:
  explicit ExchangeLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (file_ == nullptr) {
      throw std::runtime_error("cannot write the log " + path);
    }
  }
  ~ExchangeLog() { std::fclose(file_); }
  ExchangeLog(const ExchangeLog&) = delete;
  ExchangeLog& operator=(const ExchangeLog&) = delete;

  void received(const quorvane::sim::Request& request) {
    write("recv %lld %s %d %s\n", micros(request.received_at), request.server.c_str(), request.remote_port,
          request.target.c_str());
  }

  void sent(const quorvane::sim::Request& request, int status, std::size_t bytes) {
    write("sent %lld %s %d %d %zu %s\n", micros(Clock::now()), request.server.c_str(), request.remote_port, status,
          bytes, request.target.c_str());
    bool reached = false;
    {
      const std::lock_guard lock(mutex_);
      reached = ++answers_sent_ == awaited_;
    }
    // Only then: a waiter woken by every answer would take turns with the program.
    if (reached) {
      answered_.notify_all();
    }
  }

  // Waits until `count` answers have been sent; false after two minutes.
  bool wait_for_answers(long long count, long long& sent) {
    std::unique_lock lock(mutex_);
    awaited_ = count;
    const bool reached = answered_.wait_for(lock, std::chrono::minutes(2), [&] { return answers_sent_ >= count; });
    sent = answers_sent_;
    return reached;
  }

 private:
  long long micros(Clock::time_point at) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count();
  }

  template <class... Args>
  void write(const char* format, Args... args) {
    const std::lock_guard lock(mutex_);
    std::fprintf(file_, format, args...);
    // The bench reads the log while the run goes on.
    std::fflush(file_);
  }

  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable answered_;
  long long answers_sent_ = 0;
  long long awaited_ = -1;
  std::FILE* file_;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5 && argc != 7) {
    std::cerr << "usage: platform_server WEB_PORT MOBILE_PORT CA_FILE LOG_FILE [HOLD_MS MBIT_PER_S]\n";
    return 2;
  }
  try {
    const std::chrono::milliseconds hold(argc == 7 ? std::stoll(argv[5]) : 0);
    const std::size_t pace = argc == 7 ? static_cast<std::size_t>(std::stod(argv[6]) * 1e6 / 8) : 0;
    ExchangeLog log(argv[4]);
    quorvane::sim::FakePlatform::Options options;
    options.web_port = std::stoi(argv[1]);
    options.mobile_port = std::stoi(argv[2]);
    options.catalogue = quorvane::bench::bench_catalogue();
    options.on_answer_sent = [&log](const quorvane::sim::Request& request, int status, std::size_t bytes) {
      log.sent(request, status, bytes);
    };
    quorvane::sim::FakePlatform platform(std::move(options));
    platform.set_handler([&log, hold, pace](const quorvane::sim::Request& request) {
      log.received(request);
      // The server's thread of this connection waits: the client has one request out at a time.
      std::this_thread::sleep_until(request.received_at + hold);
      std::optional<quorvane::sim::Reply> audio = quorvane::bench::bench_audio(request);
      if (audio) {
        audio->pace_bytes_per_second = pace;
      }
      return audio;
    });
    std::filesystem::copy_file(platform.ca_file(), argv[3], std::filesystem::copy_options::overwrite_existing);
    std::cout << "ready " << platform.web_base() << " " << platform.mobile_api_base() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
      if (line.rfind("notify ", 0) != 0) {
        continue;
      }
      const long long count = std::stoll(line.substr(7));
      long long sent = 0;
      if (log.wait_for_answers(count, sent)) {
        std::cout << "reached " << count << std::endl;
      } else {
        std::cout << "timeout " << sent << std::endl;
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "platform_server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
