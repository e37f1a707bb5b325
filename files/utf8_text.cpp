/*
 * Checks, repairs, cuts and converts UTF-8. sequence_length decides what is well formed:
 * valid_utf8 uses it to find the bytes to replace, and utf8_code_points to slice the text for
 * decode, which therefore checks nothing itself. utf8_prefix looks only for continuation bytes and
 * relies on its input being valid already.
 */
#include "files/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace quorvane {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Length of the well-formed sequence starting at text[at], or 0 when the byte
// there does not start one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  // Most leads allow the full continuation range here; the four special leads below narrow it,
  // which is enough to rule out their bad code points.
  unsigned char second_min = 0x80U;
  unsigned char second_max = 0xBFU;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) second_min = 0xA0U;  // overlong
    if (lead == 0xEDU) second_max = 0x9FU;  // UTF-16 surrogates
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) second_min = 0x90U;  // overlong
    if (lead == 0xF4U) second_max = 0x8FU;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before byte(1) is read, or a sequence cut off at the end of the text would be read
  // past its end.
  if (text.size() - at < length) return 0;
  if (byte(1) < second_min || byte(1) > second_max) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(byte(i))) return 0;
  }
  return length;
}

// Expects exactly one well-formed sequence, whose size picks the masks. For E2 82 AC the parts are
// 0x2000, 0x80 and 0x2C, together U+20AC.
std::uint32_t decode(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(sequence[i])); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1FU) << 6) | (byte(1) & 0x3FU);
    case 3:
      return ((byte(0) & 0x0FU) << 12) | ((byte(1) & 0x3FU) << 6) | (byte(2) & 0x3FU);
    default:
      return ((byte(0) & 0x07U) << 18) | ((byte(1) & 0x3FU) << 12) | ((byte(2) & 0x3FU) << 6) | (byte(3) & 0x3FU);
  }
}

// Does not check the range, so a surrogate would be encoded as it stands. U+00E9 takes the
// two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_encoded(std::string& out, std::uint32_t cp) {
  const auto put = [&](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (cp < 0x80U) {
    put(cp);
  } else if (cp < 0x800U) {
    put(0xC0U | (cp >> 6));
    put(0x80U | (cp & 0x3FU));
  } else if (cp < 0x10000U) {
    put(0xE0U | (cp >> 12));
    put(0x80U | ((cp >> 6) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  } else {
    put(0xF0U | (cp >> 18));
    put(0x80U | ((cp >> 12) & 0x3FU));
    put(0x80U | ((cp >> 6) & 0x3FU));
    put(0x80U | (cp & 0x3FU));
  }
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  // Every page of every answer passes through here, and nearly all of it is
  // well-formed: runs of good bytes are copied whole, ASCII eight at a time.
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, sizeof word);
      // Tests the top bit of all eight bytes at once, so the machine's byte order does not matter.
      // memcpy is used because the text may start at any alignment.
      if ((word & 0x8080808080808080ULL) == 0) {
        at += 8;
        continue;
      }
    }
    const std::size_t length = sequence_length(text, at);
    if (length == 0) {
      // Copies the good run before the bad byte, then skips that one byte only. In "a", E2, 82,
      // "b" both middle bytes fail in turn, giving "a", two U+FFFD and "b".
      out.append(text.substr(run_start, at - run_start));
      out += replacement_character;
      run_start = ++at;
    } else {
      at += length;
    }
  }
  out.append(text.substr(run_start));
  return out;
}

std::string_view utf8_prefix(std::string_view valid_text, std::size_t max_bytes) {
  if (valid_text.size() <= max_bytes) return valid_text;
  // valid_text[end] is the first byte left out; while it continues a character, the cut moves
  // back. For 61 C3 A9 and a limit of 2, A9 moves the cut to 1 and only "a" remains.
  std::size_t end = max_bytes;
  while (end > 0 && is_continuation(static_cast<unsigned char>(valid_text[end]))) --end;
  return valid_text.substr(0, end);
}

std::u32string utf8_code_points(std::string_view valid_text) {
  std::u32string code_points;
  // An upper bound, as each code point takes at least one byte.
  code_points.reserve(valid_text.size());
  std::size_t at = 0;
  while (at < valid_text.size()) {
    const std::size_t length = sequence_length(valid_text, at);
    if (length == 0) {  // not expected for valid text
      code_points.push_back(U'\uFFFD');
      ++at;
      continue;
    }
    code_points.push_back(static_cast<char32_t>(decode(valid_text.substr(at, length))));
    at += length;
  }
  return code_points;
}

void append_utf8(std::string& out, char32_t code_point) { append_encoded(out, code_point); }

}  // namespace quorvane
