/*
 * Cuts the name down to its stem and compares that with the fixed device names, folding ASCII
 * letters only, so the answer does not depend on the locale.
 */
#include "files/device_names.h"

#include <array>
#include <cstddef>

namespace quorvane {
namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// `upper` must already be in upper case, since only `text` is folded.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_upper(text[i]) != upper[i]) return false;
  }
  return true;
}

bool is_port_number(std::string_view digit) {
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // ¹ ² ³
}

}  // namespace

bool is_reserved_device_name(std::string_view file_name_utf8) {
  // Without a dot, find gives npos and substr keeps the whole name. ".mp3" leaves an empty stem,
  // which matches no device.
  std::string_view stem = file_name_utf8.substr(0, file_name_utf8.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);

  constexpr std::array<std::string_view, 4> plain_devices{"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : plain_devices) {
    if (equals_ignoring_ascii_case(stem, device)) return true;
  }
  // A three-byte stem such as "COM" has no port number, and on a shorter one substr(3) would
  // throw.
  if (stem.size() < 4) return false;
  const std::string_view port = stem.substr(0, 3);
  return (equals_ignoring_ascii_case(port, "COM") || equals_ignoring_ascii_case(port, "LPT")) &&
         is_port_number(stem.substr(3));
}

}  // namespace quorvane
