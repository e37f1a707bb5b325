#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The charset parameter of a Content-Type value, lower-cased; empty when none.
std::string charset_of(std::string_view content_type);

// Decodes an answer body to UTF-8 by the charset its Content-Type declares
// (UTF-8 when none is declared or the name is unknown). Bytes that do not
// decode become U+FFFD.
std::string decode_to_utf8(std::string_view body, std::string_view content_type);

}  // namespace quorvane
