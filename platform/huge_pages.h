#pragma once

#include <cstddef>

namespace quorvane {

// Asks the system to back the whole 2 MiB pages inside [data, data + size)
// with huge pages, where it offers them on request (Linux's transparent huge
// pages in "madvise" mode). Only worth it for memory not touched yet: a
// large body buffer fills faster with one fault per 2 MiB than one per 4 KiB.
// On the virtual machines we measured, even 4 KiB pages brought in ahead
// cost about 6 us each at their first write (16 KiB copied in 23 us against
// 0.75 us in huge pages), so the filler alone does not replace this advice.
// Does nothing elsewhere, or when refused.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace quorvane
