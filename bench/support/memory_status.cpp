/*
 * Reads memory figures from Linux's /proc and can sample one of them in the background.
 * MemoryFilePeak runs memory_files_kib on its own thread and keeps the maximum in an atomic that
 * other threads may read meanwhile.
 */
#include "bench/support/memory_status.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvane::bench {

std::size_t status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Requiring the colon right after the name rules out longer fields that merely begin with it.
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
      return std::stoul(line.substr(field.size() + 1));
    }
  }
  throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

bool reset_peak_resident() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  // Flushing forces the write now, so a refusal shows in the stream state returned below.
  refs.flush();
  return static_cast<bool>(refs);
}

std::size_t memory_files_kib(const std::string& pid) {
  namespace fs = std::filesystem;
  std::uintmax_t total = 0;
  std::error_code error;
  // If the folder cannot be opened, the error overload yields an empty range and the result is 0.
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path("/proc") / pid / "fd", error)) {
    std::error_code ignored;
    const fs::path target = fs::read_symlink(entry.path(), ignored);
    // A descriptor may close between listing and reading; it is then skipped.
    if (!ignored && target.string().starts_with("/memfd:")) {
      const std::uintmax_t size = fs::file_size(entry.path(), ignored);
      if (!ignored) total += size;
    }
  }
  return static_cast<std::size_t>(total / 1024);
}

// The thread starts last, after peak_kib_ is initialised. It is the sole writer, so the separate
// load and store lose no update.
MemoryFilePeak::MemoryFilePeak(std::string pid)
    : watching_([this, pid = std::move(pid)](std::stop_token stop) {
        while (!stop.stop_requested()) {
          peak_kib_ = std::max(peak_kib_.load(), memory_files_kib(pid));
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      }) {}

// Destroying the jthread requests a stop and joins, before peak_kib_ goes away.
MemoryFilePeak::~MemoryFilePeak() = default;

}  // namespace quorvane::bench
