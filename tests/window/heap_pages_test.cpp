// The heap settings are Linux and glibc only, and a build that silently
// leaves them out still works: only a look at the heap shows they are there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/heap_pages.h"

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

}  // namespace
}  // namespace quorvane
