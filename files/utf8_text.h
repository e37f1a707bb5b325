#pragma once
// UTF-8 helpers for file names: track titles come from the platform as UTF-8
// that we cannot fully trust, and names must be cut without splitting a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The text with every byte that is not part of a well-formed UTF-8 sequence
// (stray continuation bytes, truncated or overlong sequences, surrogates,
// code points above U+10FFFF) replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// The longest prefix of valid UTF-8 text that fits in max_bytes and ends on a
// character boundary.
std::string_view utf8_prefix(std::string_view valid_text, std::size_t max_bytes);

// The code points of valid UTF-8 text, and one code point appended as UTF-8.
std::u32string utf8_code_points(std::string_view valid_text);
void append_utf8(std::string& out, char32_t code_point);

}  // namespace quorvane
