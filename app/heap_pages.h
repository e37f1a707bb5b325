#pragma once

namespace quorvane {

class PageFiller;

// Rows and tracks arrive by the thousand, and each allocates a little fresh
// memory on the UI thread. On the virtual machines we measured, memory never
// touched before costs about 15 us per 4 KiB page to fault in, more than the
// row itself, and 2 to 3.5 ms per 2 MiB page: a stall of the UI thread, and
// of the worker waiting for it, in the middle of a list's filling. Linux
// with glibc only; elsewhere these do nothing.

// Before anything allocates. For the whole process: heaps grow in steps
// large enough to hold huge pages, blocks up to 32 MiB (a track's body)
// come from a heap, and a heap keeps up to 32 MiB of freed room for the next
// block rather than handing it back at once.
void grow_heap_in_large_steps();

// When a list is about to fill: asks for huge pages in the room at the top
// of the UI thread's heap, and has `filler` bring its first megabytes into
// memory on a thread of its own, ahead of the rows. Call on the UI thread.
void prepare_heap_for_rows(PageFiller& filler);

}  // namespace quorvane
