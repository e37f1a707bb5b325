#pragma once

namespace quorvane {

// Rows and tracks arrive by the thousand, and each allocates a little fresh
// memory on the UI thread. On the virtual machines we measured, every 4 KiB
// page of it cost about 15 us to fault in, more than the row itself; in
// 2 MiB pages that cost all but disappears. Linux with glibc only; elsewhere
// these do nothing.

// Before anything allocates. For the whole process: heaps grow in steps
// large enough to hold huge pages, blocks up to 32 MiB (a track's body)
// come from a heap, and a heap keeps up to 32 MiB of freed room for the next
// block rather than handing it back at once.
void grow_heap_in_large_steps();

// Asks for huge pages in the room at the top of the UI thread's heap; when
// a list is about to fill. Call on the UI thread.
void prefer_huge_pages_in_heap();

}  // namespace quorvane
