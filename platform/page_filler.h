#pragma once

#include <cstddef>
#include <thread>

namespace quorvane {

// Brings the pages of a large, untouched body buffer into memory on a thread
// of its own while the body arrives, so receiving does not stop at every
// fresh page for the system to provide it (on the virtual machines we
// measured, that cost as much as the transfer itself). It never writes a
// byte of the buffer: the pages only become present, and the bytes already
// written stay as they are.
//
// Only on Linux, where the kernel can populate pages without writing to them
// (5.14 and later); elsewhere, and when refused, it does nothing.
class PageFiller {
 public:
  PageFiller() = default;
  PageFiller(const PageFiller&) = delete;
  PageFiller& operator=(const PageFiller&) = delete;
  // Stops the filling and waits for it.
  ~PageFiller() = default;

  // Starts filling [data, data + size), first page first; stops any filling
  // before. Filling never writes, so the range may be handed out and written
  // meanwhile; unmapped before stop() or destruction, the filling ends early.
  void fill(char* data, std::size_t size);
  // Stops the filling and waits for it: call before the range is freed.
  void stop();

 private:
  std::jthread filling_;
};

}  // namespace quorvane
