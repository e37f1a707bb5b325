#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane::bench {

// A "kB" field of /proc/self/status, such as "VmRSS" or "VmHWM"; throws
// when the field is missing.
std::size_t status_kib(std::string_view field);

// Lowers the resident high-water mark (VmHWM) to the present resident size,
// so the next reading shows the peak of what follows. False when the kernel
// refuses it.
bool reset_peak_resident();

}  // namespace quorvane::bench
