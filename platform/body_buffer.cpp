/*
 * Grows a body as its chunks arrive while keeping it within max_body. append_body checks the limit
 * first, then asks body_room for a capacity, and only then copies.
 */
#include "platform/body_buffer.h"

#include <algorithm>

#include "platform/http_session.h"

namespace quorvane {

std::size_t body_room(std::size_t held, std::size_t capacity, std::size_t incoming, std::int64_t announced,
                      std::size_t max_body) {
  const std::size_t needed = held + incoming;
  if (needed <= capacity) {
    return capacity;
  }
  const auto trusted = static_cast<std::int64_t>(std::min(kTrustedAnnouncedLength, max_body));
  if (announced > 0 && announced <= trusted && needed <= static_cast<std::size_t>(announced)) {
    return static_cast<std::size_t>(announced);
  }
  // With no announced length, a full 300 MiB buffer grows to about 364 MiB rather than 600, if
  // max_body allows.
  const std::size_t doubled = std::max(needed, capacity * 2);
  return std::min({doubled, needed + kBodyGrowthStep, max_body});
}

void check_body_limit(std::size_t held, std::size_t incoming, std::int64_t announced, std::size_t max_body,
                      const std::string& url) {
  const bool announced_too_large = announced > 0 && static_cast<std::uint64_t>(announced) > max_body;
  // held is compared first so that max_body - held cannot wrap around; adding held and incoming
  // instead could overflow.
  if (announced_too_large || held > max_body || incoming > max_body - held) {
    throw HttpError("answer of " + url + " is larger than " + std::to_string(max_body) + " bytes",
                    HttpFailure::too_large);
  }
}

void append_body(std::string& body, std::string_view chunk, std::int64_t announced, std::size_t max_body,
                 const std::string& url) {
  // Must precede body_room, whose result is cut to max_body and would otherwise be too small for
  // the chunk.
  check_body_limit(body.size(), chunk.size(), announced, max_body, url);
  const std::size_t room = body_room(body.size(), body.capacity(), chunk.size(), announced, max_body);
  if (room > body.capacity()) {
    // reserve() on a string may round up to twice its capacity, past the
    // limit and the step: a new buffer gets exactly the room.
    std::string grown;
    grown.reserve(room);
    grown.append(body);
    body.swap(grown);
  }
  body.append(chunk);
}

}  // namespace quorvane
