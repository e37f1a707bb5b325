// The heap settings are Linux and glibc only, and a build that silently
// leaves them out still works: only a look at the heap shows they are there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/heap_pages.h"
#include "platform/page_filler.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvane {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizers bring a heap of their own
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(HeapPages, ATracksBodyComesFromTheHeapNotAMappingOfItsOwn) {
#if defined(__linux__) && defined(__GLIBC__)
  if (kOwnAllocator) {
    GTEST_SKIP() << "not glibc's heap";
  }
  grow_heap_in_large_steps();
  // glibc maps blocks above 128 KiB on their own until freed blocks raise
  // that limit; this is the first large block of the process.
  const std::size_t mapped_before = mallinfo2().hblkhd;
  void* body = std::malloc(std::size_t{30} << 20);
  ASSERT_NE(body, nullptr);
  const std::size_t mapped_after = mallinfo2().hblkhd;
  std::free(body);
  EXPECT_EQ(mapped_after, mapped_before);
#else
  GTEST_SKIP() << "Linux with glibc only";
#endif
}

// The room is filled ahead while rows take it: what they write must stay.
TEST(HeapPages, RowsStayAsWrittenWhileTheirRoomIsFilledAhead) {
  if (kOwnAllocator) {
    GTEST_SKIP() << "not glibc's heap";
  }
  grow_heap_in_large_steps();
  PageFiller filler;
  prepare_heap_for_rows(filler);
  struct Free {
    void operator()(unsigned char* block) const { std::free(block); }
  };
  std::vector<std::unique_ptr<unsigned char, Free>> rows;
  constexpr std::size_t kRow = 300;
  for (std::size_t row = 0; row < 40000; ++row) {  // about 12 MiB, past the filled room
    auto* block = static_cast<unsigned char*>(std::malloc(kRow));
    ASSERT_NE(block, nullptr);
    for (std::size_t at = 0; at < kRow; ++at) block[at] = static_cast<unsigned char>(row + at + 1);
    rows.emplace_back(block);
  }
  filler.stop();
  std::size_t changed = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t at = 0; at < kRow; ++at) {
      changed += rows[row].get()[at] != static_cast<unsigned char>(row + at + 1);
    }
  }
  EXPECT_EQ(changed, 0u);
}

}  // namespace
}  // namespace quorvane
