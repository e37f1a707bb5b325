#include "platform/charset_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace quorvane {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

}  // namespace

std::optional<std::string> decode_with_system(std::string_view body, const std::string& charset) {
  const iconv_t raw = iconv_open("UTF-8", charset.c_str());
  if (raw == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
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
    // A bad or incomplete sequence: replace it and step over one byte. Some
    // decoders report it only after consuming all input; then nothing is left.
    out += kReplacement;
    if (in_left > 0) {
      ++in;
      --in_left;
    }
  }
  char* dst = chunk.data();
  size_t dst_left = chunk.size();
  iconv(raw, nullptr, nullptr, &dst, &dst_left);
  out.append(chunk.data(), chunk.size() - dst_left);
  return out;
}

}  // namespace quorvane
