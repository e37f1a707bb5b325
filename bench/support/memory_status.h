#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

namespace quorvane::bench {

// A "kB" field of /proc/self/status, such as "VmRSS" or "VmHWM"; throws
// when the field is missing.
std::size_t status_kib(std::string_view field);

// Lowers the resident high-water mark (VmHWM) to the present resident size,
// so the next reading shows the peak of what follows. False when the kernel
// refuses it.
bool reset_peak_resident();

// The memory files (memfd) that process `pid` ("self" for this one) holds
// open, in KiB: a body held in one would not count in the resident size, so
// a peak of memory adds them.
std::size_t memory_files_kib(const std::string& pid);

// The largest memory_files_kib(pid) seen while it lives, looked at every
// 5 ms: a body stays whole for tens of milliseconds until its file is written.
class MemoryFilePeak {
 public:
  explicit MemoryFilePeak(std::string pid = "self");
  MemoryFilePeak(const MemoryFilePeak&) = delete;
  MemoryFilePeak& operator=(const MemoryFilePeak&) = delete;
  ~MemoryFilePeak();
  std::size_t peak_kib() const { return peak_kib_.load(); }

 private:
  std::atomic<std::size_t> peak_kib_{0};
  std::jthread watching_;
};

}  // namespace quorvane::bench
