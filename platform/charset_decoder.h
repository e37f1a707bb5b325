#pragma once
// The system's own decoder behind decode_to_utf8: iconv on POSIX systems, the
// Windows code pages (and UTF-16/32 by hand) on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The body decoded from the named charset (lower-case, not UTF-8) to UTF-8,
// with every byte sequence that does not decode replaced by U+FFFD; nullopt
// when the charset is unknown here. The result may still need valid_utf8().
std::optional<std::string> decode_with_system(std::string_view body, const std::string& charset);

}  // namespace quorvane
