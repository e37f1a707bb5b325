/*
 * Fills the head fields of an HttpResponse from header lines fed in one at a time. A line starting
 * with "HTTP/" resets the fields and sets the status; another is split at its colon and stored if
 * its name is known, or else ignored. A number that cannot be read leaves a fallback, so a bad
 * line never throws for its format.
 */
#include "platform/response_head.h"

#include <cctype>
#include <charconv>

namespace quorvane {
namespace {

// The back is trimmed of all whitespace because a raw header line still carries its CR LF.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

template <class Number>
Number number_or(std::string_view text, Number fallback) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12abc" reads as 12 but stops early, so it gives the
  // fallback, as do empty and overflowing text.
  return error == std::errc{} && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

void clear_head(HttpResponse& response) {
  response.status = 0;
  response.content_type.clear();
  // Stands for an unknown length, since 0 is a real one.
  response.content_length = -1;
  response.content_encoding.clear();
  response.etag.clear();
  response.last_modified.clear();
  response.content_range.clear();
  response.retry_after.clear();
}

void take_header_line(HttpResponse& response, std::string_view line) {
  if (line.starts_with("HTTP/")) {
    clear_head(response);
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      // "HTTP/1.1 206 Partial Content" gives 206 from the three characters after the first space.
      response.status = number_or<long>(trimmed(line.substr(space + 1, 3)), 0);
    }
    return;
  }
  // Only the first colon splits, so the time in a Last-Modified date stays whole.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return;
  }
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trimmed(line.substr(colon + 1));
  if (same_name(name, "Content-Length")) {
    response.content_length = number_or<std::int64_t>(value, -1);
  } else if (same_name(name, "Content-Encoding")) {
    response.content_encoding = value;
  } else if (same_name(name, "ETag")) {
    response.etag = value;
  } else if (same_name(name, "Last-Modified")) {
    response.last_modified = value;
  } else if (same_name(name, "Content-Range")) {
    response.content_range = value;
  } else if (same_name(name, "Retry-After")) {
    response.retry_after = value;
  }
}

}  // namespace quorvane
