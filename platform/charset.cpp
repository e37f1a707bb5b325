/*
 * Finds the charset an answer declares and turns its body into UTF-8. The name is lower-cased
 * first, so the comparisons here and the system decoder's lookup see one spelling. Each path ends
 * in valid_utf8, whether or not the system decoder was used.
 */
#include "platform/charset.h"

#include "files/utf8_text.h"
#include "platform/charset_decoder.h"

#include <algorithm>
#include <cctype>

namespace quorvane {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char may hold for bytes above 0x7F.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool is_utf8_name(std::string_view name) { return name == "utf-8" || name == "utf8"; }

}  // namespace

std::string charset_of(std::string_view content_type) {
  const std::string type = lower(content_type);
  size_t pos = 0;
  while ((pos = type.find(';', pos)) != std::string::npos) {
    ++pos;
    // For "text/html; Charset=GBK ; x=1" the parameter is cut to "charset=gbk ", and the second
    // trim drops the blank.
    std::string_view param = trim(std::string_view(type).substr(pos));
    param = param.substr(0, param.find(';'));
    if (param.substr(0, 8) == "charset=") {
      std::string_view value = trim(param.substr(8));
      // The size check keeps a lone quote from counting as both ends of a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    }
  }
  return {};
}

std::string decode_to_utf8(std::string_view body, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  if (charset.empty() || is_utf8_name(charset)) {
    return valid_utf8(body);
  }
  const std::optional<std::string> decoded = decode_with_system(body, charset);
  if (!decoded) {
    return valid_utf8(body);
  }
  // Not every decoder yields valid UTF-8 (UCS-4 above U+10FFFF, aliases of
  // UTF-8 that pass bytes through), and the answer must be.
  return valid_utf8(*decoded);
}

}  // namespace quorvane
