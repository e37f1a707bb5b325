/*
 * Turns UTF-16 and UTF-32 bytes into UTF-8. A charset name picks a form, the form and a possible
 * mark settle the byte order, and the bytes are then read in units of two or four. UTF-32 units
 * are checked and written one by one, while UTF-16 units are gathered first, because a surrogate
 * pair can only be joined with its neighbour at hand.
 */
#include "platform/unicode_units.h"

#include "files/utf8_text.h"

#include <array>
#include <utility>

namespace quorvane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks the bytes from the most significant end, so one shift serves both orders and both sizes:
// 3D D8 gives 0xD83D as little-endian, 0x3DD8 as big-endian.
char32_t read_unit(std::string_view bytes, bool big_endian) {
  char32_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[big_endian ? i : bytes.size() - 1 - i]);
    value = (value << 8) | byte;
  }
  return value;
}

// Reads a byte-order mark when the form asks for one: whether the body is
// big-endian, and how many bytes the mark takes.
std::pair<bool, std::size_t> byte_order(std::string_view body, UnicodeForm form) {
  switch (form) {
    case UnicodeForm::utf16le:
    case UnicodeForm::utf32le:
      // A form that names its order takes no mark, so a mark in such a body is decoded as a
      // character and stays in the text.
      return {false, 0};
    case UnicodeForm::utf16be:
    case UnicodeForm::utf32be:
      return {true, 0};
    case UnicodeForm::utf16:
      if (body.substr(0, 2) == "\xFE\xFF") return {true, 2};
      if (body.substr(0, 2) == "\xFF\xFE") return {false, 2};
      return {true, 0};
    case UnicodeForm::utf32:
      // The explicit length keeps the NUL bytes, at which a plain literal would end when compared.
      if (body.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return {true, 4};
      if (body.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return {false, 4};
      return {true, 0};
  }
  return {true, 0};
}

}  // namespace

std::optional<UnicodeForm> unicode_form_of(std::string_view charset) {
  struct Name {
    std::string_view name;
    UnicodeForm form;
  };
  static constexpr std::array<Name, 16> kNames = {{
      {"utf-16", UnicodeForm::utf16},
      {"utf16", UnicodeForm::utf16},
      {"ucs-2", UnicodeForm::utf16},
      {"utf-16le", UnicodeForm::utf16le},
      {"utf16le", UnicodeForm::utf16le},
      {"ucs-2le", UnicodeForm::utf16le},
      {"utf-16be", UnicodeForm::utf16be},
      {"utf16be", UnicodeForm::utf16be},
      {"ucs-2be", UnicodeForm::utf16be},
      {"utf-32", UnicodeForm::utf32},
      {"utf32", UnicodeForm::utf32},
      {"ucs-4", UnicodeForm::utf32},
      {"utf-32le", UnicodeForm::utf32le},
      {"ucs-4le", UnicodeForm::utf32le},
      {"utf-32be", UnicodeForm::utf32be},
      {"ucs-4be", UnicodeForm::utf32be},
  }};
  for (const Name& name : kNames) {
    if (name.name == charset) return name.form;
  }
  return std::nullopt;
}

void append_utf16(std::string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    // The bounds test comes before the look at the next unit; a high surrogate at the very end
    // falls to the branch below.
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
}

std::string decode_unicode(std::string_view body, UnicodeForm form) {
  const bool wide = form == UnicodeForm::utf32 || form == UnicodeForm::utf32le || form == UnicodeForm::utf32be;
  const std::size_t unit_size = wide ? 4 : 2;
  const auto [big_endian, mark] = byte_order(body, form);
  body.remove_prefix(mark);
  // Counted after the mark is gone: seven bytes of UTF-16 give 6 here, and the loop at the end
  // replaces the one left over.
  const std::size_t whole = body.size() - body.size() % unit_size;

  std::string out;
  out.reserve(body.size());
  if (wide) {
    for (std::size_t at = 0; at < whole; at += 4) {
      const char32_t value = read_unit(body.substr(at, 4), big_endian);
      const bool character = value <= 0x10FFFF && !is_high_surrogate(value) && !is_low_surrogate(value);
      append_utf8(out, character ? value : kReplacement);
    }
  } else {
    std::u16string units;
    units.reserve(whole / 2);
    for (std::size_t at = 0; at < whole; at += 2) {
      units.push_back(static_cast<char16_t>(read_unit(body.substr(at, 2), big_endian)));
    }
    append_utf16(out, units);
  }
  for (std::size_t at = whole; at < body.size(); ++at) append_utf8(out, kReplacement);
  return out;
}

}  // namespace quorvane
