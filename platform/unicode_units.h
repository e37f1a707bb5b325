#pragma once
// UTF-16 and UTF-32 answers decoded by hand, where no system decoder is used
// for them (Windows).

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

enum class UnicodeForm { utf16, utf16le, utf16be, utf32, utf32le, utf32be };

// The form a charset name (lower-case) stands for; nullopt for any other.
// "utf-16" and "utf-32" read a byte-order mark and are big-endian without one.
std::optional<UnicodeForm> unicode_form_of(std::string_view charset);

// The body as UTF-8. A unit that is no character (a lone surrogate, a value
// above U+10FFFF) becomes one U+FFFD, and so does each byte of a unit cut off
// at the end.
std::string decode_unicode(std::string_view body, UnicodeForm form);

// UTF-16 code units appended as UTF-8, a lone surrogate as U+FFFD.
void append_utf16(std::string& out, std::u16string_view units);

}  // namespace quorvane
