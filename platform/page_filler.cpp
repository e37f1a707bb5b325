#include "platform/page_filler.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quorvane {
namespace {

#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older C libraries lack the name
#endif

// Small steps, so a stop is seen soon and the filling stays near the bytes
// that arrive first.
constexpr std::size_t kStep = std::size_t{4} << 20;
constexpr std::size_t kPage = 4096;

void populate(std::stop_token stop, char* data, std::size_t size) {
  // The system takes whole pages; the partial one at each end is the body's to touch.
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t last = (begin + size) & ~(kPage - 1);
  for (std::uintptr_t at = first; at < last && !stop.stop_requested(); at += kStep) {
    const std::size_t length = std::min<std::uintptr_t>(kStep, last - at);
    if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) {
      return;  // an older kernel, or no memory to spare: the body faults its pages itself
    }
  }
}
#endif

}  // namespace

void PageFiller::fill([[maybe_unused]] char* data, [[maybe_unused]] std::size_t size) {
  stop();
#ifdef __linux__
  try {
    filling_ = std::jthread([data, size](std::stop_token stop) { populate(stop, data, size); });
  } catch (const std::system_error&) {
    // No thread to spare: the body faults its pages in itself, as it would anyway.
  }
#endif
}

void PageFiller::stop() {
  if (filling_.joinable()) {
    filling_.request_stop();
    filling_.join();
  }
}

}  // namespace quorvane
