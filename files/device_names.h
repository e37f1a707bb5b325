#pragma once

#include <string_view>

namespace quorvane {

// True when Windows would open a device instead of a file for this name:
// CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9 (and COM/LPT with a superscript
// ¹ ² ³), in any case. Windows takes the part before the first "." with its
// trailing spaces dropped as the device name, so "con.txt" and "NUL .mp3"
// are devices while "COM10", "CONSOLE" and "con_x" are not.
bool is_reserved_device_name(std::string_view file_name_utf8);

}  // namespace quorvane
