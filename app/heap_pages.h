#pragma once

namespace quorvane {

// Rows and tracks arrive by the thousand, and each allocates a little fresh
// memory on the UI thread. On the virtual machines we measured, every 4 KiB
// page of it cost about 15 us to fault in, more than the row itself; in
// 2 MiB pages that cost all but disappears. Linux with glibc only; elsewhere
// these do nothing.

// Before anything allocates: the main heap grows in steps large enough to
// hold huge pages, and keeps what it has (the limits glibc would adapt to
// on its own after the first large free).
void grow_heap_in_large_steps();

// Asks for huge pages in the part of the main heap not touched yet; when a
// list is about to fill.
void prefer_huge_pages_in_heap();

}  // namespace quorvane
