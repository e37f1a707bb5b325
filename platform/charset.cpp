#include "platform/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

namespace quorvane {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Length of the valid UTF-8 sequence at the start of text, or 0.
size_t utf8_sequence(std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return 1;
  size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; code = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; code = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; code = b0 & 0x07; min = 0x10000; }
  else return 0;
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = utf8_sequence(text);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

bool is_utf8_name(std::string_view name) { return name == "utf-8" || name == "utf8"; }

}  // namespace

std::string charset_of(std::string_view content_type) {
  const std::string type = lower(content_type);
  size_t pos = 0;
  while ((pos = type.find(';', pos)) != std::string::npos) {
    ++pos;
    std::string_view param = trim(std::string_view(type).substr(pos));
    param = param.substr(0, param.find(';'));
    if (param.substr(0, 8) == "charset=") {
      std::string_view value = trim(param.substr(8));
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
    return repair_utf8(body);
  }
  const iconv_t raw = iconv_open("UTF-8", charset.c_str());
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    return repair_utf8(body);
  }
  const std::unique_ptr<void, IconvCloser> cd(raw);
  std::string out;
  std::string chunk(4096, '\0');
  char* in = const_cast<char*>(body.data());
  size_t in_left = body.size();
  while (in_left > 0) {
    char* dst = chunk.data();
    size_t dst_left = chunk.size();
    const size_t rc = iconv(raw, &in, &in_left, &dst, &dst_left);
    const int error = errno;
    out.append(chunk.data(), chunk.size() - dst_left);
    if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
    // EILSEQ or an incomplete sequence at the end: replace one byte, go on.
    out += kReplacement;
    ++in;
    --in_left;
  }
  char* dst = chunk.data();
  size_t dst_left = chunk.size();
  iconv(raw, nullptr, nullptr, &dst, &dst_left);
  out.append(chunk.data(), chunk.size() - dst_left);
  return out;
}

}  // namespace quorvane
