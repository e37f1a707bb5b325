/*
 * Decides whether a download that broke off can go on, builds the request for the rest and checks
 * the answer to it. The state taken from the broken answer feeds both later steps, so the offset
 * asked for is also the one the new head must confirm.
 */
#include "platform/body_resume.h"

#include <charconv>
#include <string_view>

namespace quorvane {
namespace {

bool plain_encoding(const std::string& encoding) { return encoding.empty() || encoding == "identity"; }

struct ByteRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t complete = 0;
};

// A number too large for 64 bits fails here. A minus sign is accepted, and the comparisons in
// continues_body then turn the range down.
bool read_number(std::string_view& text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool skip(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) {
    return false;
  }
  text.remove_prefix(expected.size());
  return true;
}

// "bytes first-last/complete"; an unknown complete length ("*") is no range we can use.
std::optional<ByteRange> parse_content_range(std::string_view text) {
  ByteRange range;
  // "bytes 400-999/1000" gives 400, 999 and 1000; the final empty() rejects trailing text.
  if (skip(text, "bytes ") && read_number(text, range.first) && skip(text, "-") && read_number(text, range.last) &&
      skip(text, "/") && read_number(text, range.complete) && text.empty()) {
    return range;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ResumeState> resume_state_of(const HttpResponse& broken) {
  const auto received = static_cast<std::int64_t>(broken.body.size());
  if (broken.status != 200 || broken.content_length <= 0 || received == 0 || received >= broken.content_length ||
      !plain_encoding(broken.content_encoding)) {
    return std::nullopt;
  }
  // A weak ETag falls through to the date below.
  if (!broken.etag.empty() && !broken.etag.starts_with("W/")) {
    return ResumeState{received, broken.etag, true, broken.content_length};
  }
  if (!broken.last_modified.empty()) {
    return ResumeState{received, broken.last_modified, false, broken.content_length};
  }
  return std::nullopt;
}

Headers resume_headers(Headers headers, const ResumeState& state) {
  headers.emplace_back("Range", "bytes=" + std::to_string(state.offset) + "-");
  // If the body has changed, the server answers with a whole 200 instead of a part, which
  // continues_body rejects.
  headers.emplace_back("If-Range", state.validator);
  return headers;
}

bool continues_body(const HttpResponse& head, const ResumeState& state) {
  if (head.status != 206 || !plain_encoding(head.content_encoding)) {
    return false;
  }
  if (state.by_etag && !head.etag.empty() && head.etag != state.validator) {
    return false;
  }
  const std::optional<ByteRange> range = parse_content_range(head.content_range);
  // The last position is inclusive: with 400 of 1000 bytes held, the range must be 400-999/1000
  // and the content length 600, or negative when not sent.
  return range && range->first == state.offset && range->last == state.complete_length - 1 &&
         range->complete == state.complete_length &&
         (head.content_length < 0 || head.content_length == state.complete_length - state.offset);
}

}  // namespace quorvane
