#include "app/heap_pages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/huge_pages.h"
#endif

namespace quorvane {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr std::size_t kHeapStep = std::size_t{16} << 20;

}  // namespace

void grow_heap_in_large_steps() {
  // Setting the step makes glibc stop adapting its other two limits, so they
  // are set where it would take them: blocks up to 32 MiB (a track) come from
  // the heap, and a freed one stays for the next.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
}

void prefer_huge_pages_in_heap() {
  // A step's worth of room on top of the heap, untouched: taken and given
  // back, it stays, as it is below the trim limit.
  std::free(std::malloc(kHeapStep));
  // The top of the main heap, up to the program break, is the part no block
  // holds: rows that arrive now land there.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::size_t top = mallinfo2().keepcost;
  if (top > 0 && top <= end) {
    prefer_huge_pages(reinterpret_cast<void*>(end - top), top);
  }
}

#else

void grow_heap_in_large_steps() {}
void prefer_huge_pages_in_heap() {}

#endif

}  // namespace quorvane
