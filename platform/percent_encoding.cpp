/*
 * Escapes text for a URL in one pass over its bytes, so a "%" already present is escaped again.
 */
#include "platform/percent_encoding.h"

namespace quorvane {
namespace {

bool stays(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string percent_encode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    // Unsigned, so that c >> 4 stays within 0 to 15: byte 0xC3 gives "%C3", where a negative char
    // would index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (stays(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace quorvane
