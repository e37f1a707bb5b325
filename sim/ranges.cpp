/*
 * Turns a complete answer into a partial one, or into one of the deliberately wrong partial ones.
 * No bytes are cut here: serve_range sets the status, the headers and `offset`, and write_reply
 * skips that many bytes when it sends. A range it does not understand or a stale If-Range falls
 * back to the whole answer, while a start past the end becomes a 416.
 */
#include "sim/ranges.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::sim {
namespace {

// The lookup is exact, so `name` must be in lower case, as the platform stores request headers.
std::optional<std::string> header(const std::multimap<std::string, std::string>& headers, const char* name) {
  const auto found = headers.find(name);
  return found == headers.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> reply_header(const Reply& reply, std::string_view name) {
  for (const auto& [key, value] : reply.headers) {
    if (key == name) {
      return value;
    }
  }
  return std::nullopt;
}

// "bytes=k-" gives k; every other form gives nothing.
std::optional<std::size_t> open_range_start(std::string_view range) {
  constexpr std::string_view kPrefix = "bytes=";
  if (!range.starts_with(kPrefix) || !range.ends_with('-')) {
    return std::nullopt;
  }
  range.remove_prefix(kPrefix.size());
  range.remove_suffix(1);
  std::size_t start = 0;
  const auto [end, error] = std::from_chars(range.data(), range.data() + range.size(), start);
  // The digits must fill all that is left: "bytes=0-5,9-" leaves "0-5,9", where parsing stops at
  // the hyphen, and "bytes=-" leaves nothing. A number too large for size_t is an error too.
  if (range.empty() || error != std::errc{} || end != range.data() + range.size()) {
    return std::nullopt;
  }
  return start;
}

// If-Range holds either the ETag or the Last-Modified date of the body.
bool validator_matches(const Reply& whole, const std::string& if_range) {
  // The text must be equal; dates are not compared as times. A header the reply lacks is nullopt
  // and equals no string.
  return reply_header(whole, "ETag") == if_range || reply_header(whole, "Last-Modified") == if_range;
}

// `size` is the end of the body, not the number of bytes sent, and the last position is inclusive:
// 100, 417, 417 gives "bytes 100-416/417".
std::string content_range(std::size_t first, std::size_t size, std::size_t complete) {
  return "bytes " + std::to_string(first) + "-" + std::to_string(size - 1) + "/" + std::to_string(complete);
}

}  // namespace

Reply serve_range(Reply whole, const Request& request, RangeSupport support) {
  const std::optional<std::string> range = header(request.headers, "range");
  const std::optional<std::size_t> start = range ? open_range_start(*range) : std::nullopt;
  if (support == RangeSupport::ignored || !start) {
    return whole;
  }
  whole.headers.emplace_back("Accept-Ranges", "bytes");
  if (const auto if_range = header(request.headers, "if-range"); if_range && !validator_matches(whole, *if_range)) {
    return whole;
  }
  const std::size_t size = whole.generated_size > 0 ? whole.generated_size : whole.body.size();
  // A start equal to the size is refused as well: of 1000 bytes, 999 is the last that can be asked
  // for.
  if (*start >= size) {
    Reply refused;
    refused.status = 416;
    refused.content_type = "text/plain";
    refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return refused;
  }
  whole.status = 206;
  switch (support) {
    case RangeSupport::wrong_start:
      // `offset` is left alone, so the bytes sent agree with this header but not with the request.
      whole.headers.emplace_back("Content-Range", content_range(0, size, size));
      break;
    case RangeSupport::wrong_length:
      whole.offset = *start;
      // From byte 100 of 1000 this says "bytes 100-999/1001".
      whole.headers.emplace_back("Content-Range", content_range(*start, size, size + 1));
      break;
    default:
      whole.offset = *start;
      whole.headers.emplace_back("Content-Range", content_range(*start, size, size));
      break;
  }
  return whole;
}

}  // namespace quorvane::sim
