#include "platform/body_buffer.h"

#include <algorithm>

#include "platform/http_session.h"
#include "platform/huge_pages.h"
#include "platform/page_filler.h"

namespace quorvane {
namespace {

// Room of a 200 MiB track took as long to come into memory as its bytes to
// arrive; a few MiB come fast enough on their own.
constexpr std::size_t kFilledRoom = std::size_t{16} << 20;

}  // namespace

std::size_t body_room(std::size_t held, std::size_t capacity, std::size_t incoming,
                      std::int64_t announced, std::size_t max_body) {
  const std::size_t needed = held + incoming;
  if (needed <= capacity) {
    return capacity;
  }
  const auto trusted = static_cast<std::int64_t>(std::min(kTrustedAnnouncedLength, max_body));
  if (announced > 0 && announced <= trusted && needed <= static_cast<std::size_t>(announced)) {
    return static_cast<std::size_t>(announced);
  }
  const std::size_t doubled = std::max(needed, capacity * 2);
  return std::min({doubled, needed + kBodyGrowthStep, max_body});
}

void check_body_limit(std::size_t held, std::size_t incoming, std::int64_t announced,
                      std::size_t max_body, const std::string& url) {
  const bool announced_too_large =
      announced > 0 && static_cast<std::uint64_t>(announced) > max_body;
  if (announced_too_large || held > max_body || incoming > max_body - held) {
    throw HttpError("answer of " + url + " is larger than " + std::to_string(max_body) + " bytes",
                    HttpFailure::too_large);
  }
}

void append_body(std::string& body, std::string_view chunk, std::int64_t announced,
                 std::size_t max_body, const std::string& url, PageFiller* filler) {
  check_body_limit(body.size(), chunk.size(), announced, max_body, url);
  const std::size_t room = body_room(body.size(), body.capacity(), chunk.size(), announced, max_body);
  if (room > body.capacity()) {
    if (filler) {
      filler->stop();  // the old room goes away
    }
    body.reserve(room);
    // Fresh room, none of it touched yet: a track fills it far faster in
    // huge pages than in 4 KiB ones.
    prefer_huge_pages(body.data(), body.capacity());
    const std::size_t fresh = body.capacity() - body.size();
    if (filler && fresh >= kFilledRoom) {
      filler->fill(body.data() + body.size(), fresh);
    }
  }
  body.append(chunk);
}

}  // namespace quorvane
