#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Percent-encodes UTF-8 text byte by byte: letters, digits, "-", ".", "_",
// "~" and "/" stay; every other byte becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view utf8);

}  // namespace quorvane
