#include "app/heap_pages.h"

// Any C library header tells whether this is glibc; the check below needs one.
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/huge_pages.h"
#include "platform/page_filler.h"
#endif

namespace quorvane {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr std::size_t kHeapStep = std::size_t{16} << 20;
// More than a walk of thousands of rows or tracks takes.
constexpr std::size_t kFillAhead = std::size_t{8} << 20;

}  // namespace

void grow_heap_in_large_steps() {
  // Setting the step makes glibc stop adapting its other two limits, so they
  // are set near where it adapts them to for tracks of 20 MiB or so.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
}

void prepare_heap_for_rows(PageFiller& filler) {
  // A block of a step's size is carved from the top of the main heap (the
  // UI thread's), growing it when needed; given back, the room stays, as it
  // is below the trim limit. The advice covers it and whatever lies above it
  // up to the program break.
  void* probe = std::malloc(kHeapStep);
  if (probe == nullptr) {
    return;
  }
  char* const room = static_cast<char*>(probe);
  const auto begin = reinterpret_cast<std::uintptr_t>(room);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const bool at_top = end > begin && end - begin <= 2 * kHeapStep + (std::size_t{1} << 20);
  prefer_huge_pages(room, at_top ? end - begin : kHeapStep);
  // Once given back, the room is free heap that the rows are about to take.
  // Filling never writes a byte, so what the heap hands out meanwhile stays
  // as written; should the heap give the room back, the filling just stops.
  filler.fill(room, kFillAhead);
  std::free(probe);
}

#else

void grow_heap_in_large_steps() {}
void prepare_heap_for_rows(PageFiller&) {}

#endif

}  // namespace quorvane
