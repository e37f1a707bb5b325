/*
 * Answers a simulated platform's requests from a catalogue: an album search and track pages as
 * JSON, and the audio those track pages link to. Server name and path choose the route, which
 * checks its parameters before it builds a reply. Both JSON routes use the same page arithmetic,
 * while audio goes through serve_range as its last step. No state is kept between requests; even a
 * flaky track goes by the attempt number that the request carries.
 */
#include "sim/catalogue_routes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/ranges.h"
#include "sim/silent_mp3.h"

namespace quorvane::sim {
namespace {

constexpr std::size_t kPageSize = 20;
constexpr std::string_view kSearchPath = "/revision/search";
constexpr std::string_view kTrackPagePath = "/mobile/v1/album/track/ts-1534855383505";
constexpr std::string_view kAudioPrefix = "/audio/";

using Params = std::multimap<std::string, std::string>;
using FixedParams = std::initializer_list<std::pair<const char*, const char*>>;

Reply json_reply(const nlohmann::json& value) {
  Reply reply;
  reply.body = value.dump();
  return reply;
}

Reply text_reply(int status, std::string text) {
  Reply reply;
  reply.status = status;
  reply.content_type = "text/plain; charset=utf-8";
  reply.body = std::move(text);
  return reply;
}

Reply bad_request(const std::string& what) {
  Reply reply = json_reply({{"ret", 400}, {"msg", "bad parameter: " + what}});
  reply.status = 400;
  return reply;
}

std::optional<std::string> param(const Params& params, const char* name) {
  // A parameter given more than once is read once, and its other values are ignored.
  const auto found = params.find(name);
  return found == params.end() ? std::nullopt : std::optional(found->second);
}

// The first fixed parameter that is missing or has another value.
std::optional<std::string> wrong_fixed_param(const Params& params, FixedParams fixed) {
  for (const auto& [name, value] : fixed) {
    // A missing parameter is an empty optional, which equals no string, so one test finds both
    // missing and wrong values.
    if (param(params, name) != value) {
      return name;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> positive_number(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: "3x" stops early, "-3" parses but is below 1, and a value
  // too large sets the error.
  if (text.empty() || error != std::errc{} || stop != end || value < 1) {
    return std::nullopt;
  }
  return value;
}

// Rounds up: 45 items give (45 + 19) / 20 = 3 pages, and no items give 0.
std::int64_t page_count(std::size_t items) { return static_cast<std::int64_t>((items + kPageSize - 1) / kPageSize); }

// Items [first, last) of page `page` (1-based) out of `items`; empty past the end.
std::pair<std::size_t, std::size_t> page_bounds(std::int64_t page, std::size_t items) {
  const auto index = static_cast<std::uint64_t>(page - 1);
  // Checked before the multiplication, so a huge page number cannot overflow it.
  if (index >= static_cast<std::uint64_t>(page_count(items))) {
    return {items, items};
  }
  const std::size_t first = static_cast<std::size_t>(index) * kPageSize;
  // Page 3 of 45 items starts at 40 and ends at min(60, 45) = 45.
  return {first, std::min(first + kPageSize, items)};
}

Reply search_answer(const Catalogue& catalogue, const Params& params) {
  if (const auto wrong = wrong_fixed_param(params, {{"core", "album"},
                                                    {"spellchecker", "true"},
                                                    {"rows", "20"},
                                                    {"condition", "relation"},
                                                    {"device", "iPhone"}})) {
    return bad_request(*wrong);
  }
  const std::optional<std::string> keyword = param(params, "kw");
  // Only a missing keyword is refused; an empty one goes on and matches every album.
  if (!keyword) {
    return bad_request("kw");
  }
  std::int64_t page = 1;  // the probe (no page) shows page 1
  if (const auto page_text = param(params, "page")) {
    const auto number = positive_number(*page_text);
    if (!number) {
      return bad_request("page");
    }
    page = *number;
  }
  const std::vector<const Album*> matches = catalogue.matching(*keyword);
  nlohmann::json docs = nlohmann::json::array();
  // Past the last page the range is empty, so the answer has no docs but still the true page
  // count.
  const auto [first, last] = page_bounds(page, matches.size());
  for (std::size_t i = first; i < last; ++i) {
    docs.push_back({{"title", matches[i]->title}, {"id", matches[i]->id}});
  }
  return json_reply(
      {{"data", {{"result", {{"response", {{"totalPage", page_count(matches.size())}, {"docs", docs}}}}}}}});
}

Reply broken_page() {
  // Sent with status 200, so only the body and its content type show that the page is broken.
  Reply reply = text_reply(200, "<html><body><h1>502 Bad Gateway</h1></body></html>");
  reply.content_type = "text/html; charset=utf-8";
  return reply;
}

Reply track_page_answer(const Catalogue& catalogue, const Params& params, std::string_view mobile_api_base) {
  if (const auto wrong = wrong_fixed_param(params, {{"device", "android"},
                                                    {"isAsc", "true"},
                                                    {"isQueryInvitationBrand", "true"},
                                                    {"pageSize", "20"},
                                                    {"pre_page", "0"}})) {
    return bad_request(*wrong);
  }
  const std::optional<std::string> album_id = param(params, "albumId");
  // A missing page becomes an empty text, which positive_number refuses just like a malformed one.
  const auto page = positive_number(param(params, "pageId").value_or(""));
  if (!album_id || !page) {
    return bad_request(album_id ? "pageId" : "albumId");
  }
  const Album* album = catalogue.find(*album_id);
  if (album == nullptr) {
    // The 404 stands only inside the JSON; the reply's own status is not touched.
    return json_reply({{"ret", 404}, {"msg", "album not found"}});
  }
  if (album->fail_from_page > 0 && *page >= album->fail_from_page) {
    return broken_page();
  }
  const std::string url_stem =
      std::string(mobile_api_base) + std::string(kAudioPrefix) + std::to_string(album->id) + "/";
  nlohmann::json list = nlohmann::json::array();
  const auto [first, last] = page_bounds(*page, album->tracks.size());
  for (std::size_t i = first; i < last; ++i) {
    // Tracks are numbered through the whole album, not per page: page 2 starts with 21.mp3, which
    // audio_answer maps back to index 20.
    list.push_back({{"title", album->tracks[i].title}, {"playUrl64", url_stem + std::to_string(i + 1) + ".mp3"}});
  }
  return json_reply({{"data", {{"maxPageId", page_count(album->tracks.size())}, {"list", list}}}});
}

// Attempts count from 1. With two failures the cycle is three long: attempts 1 and 2 give 0 and 1
// and fail, attempt 3 gives 2 and passes, attempt 4 fails again.
bool flaky_attempt(const Track& track, int attempt) {
  return track.flaky_failures > 0 && (attempt - 1) % (track.flaky_failures + 1) < track.flaky_failures;
}

// "/audio/<album id>/<track number>.mp3", tracks counted from 1. Audio has an
// ETag and honours ranges, as a platform's file servers do.
Reply audio_answer(const Catalogue& catalogue, const Request& request) {
  std::string_view path = request.path;
  // Relies on catalogue_answer having matched the prefix, since removing more than the path holds
  // would be undefined.
  path.remove_prefix(kAudioPrefix.size());
  const std::size_t slash = path.find('/');
  constexpr std::string_view kSuffix = ".mp3";
  // The suffix holds no slash, so once both tests pass it lies wholly behind the slash and can be
  // cut from the number below.
  if (slash == std::string_view::npos || !path.ends_with(kSuffix)) {
    return text_reply(404, "no such audio");
  }
  const Album* album = catalogue.find(path.substr(0, slash));
  std::string_view number = path.substr(slash + 1);
  number.remove_suffix(kSuffix.size());
  const auto track_number = positive_number(number);
  if (album == nullptr || !track_number || static_cast<std::uint64_t>(*track_number) > album->tracks.size()) {
    return text_reply(404, "no such audio");
  }
  const Track& track = album->tracks[static_cast<std::size_t>(*track_number - 1)];
  // A fixed error status goes before flakiness, so such a track does not answer 503 first.
  if (track.audio_status != 200) {
    return text_reply(track.audio_status, "audio unavailable");
  }
  if (flaky_attempt(track, request.attempt)) {
    return text_reply(503, "busy, try again");
  }
  Reply reply;
  reply.content_type = "audio/mpeg";
  if (track.audio_size > 0) {
    // Only the size is set and the body stays empty; the pace applies to this kind of audio alone.
    reply.generated_size = track.audio_size;
    reply.pace_bytes_per_second = track.audio_bytes_per_second;
  } else {
    reply.body = silent_mp3(track.title);
  }
  // Made of album and track number only, so repeated requests for a track get the same tag and a
  // client can tell that it resumes the same body.
  reply.headers.emplace_back("ETag", "\"" + std::to_string(album->id) + "-" + std::to_string(*track_number) + "\"");
  // A request with a Range is not cut, which lets a resumed download reach its end.
  if (track.drop_after > 0 && request.headers.count("range") == 0) {
    reply.cut_after = track.drop_after;
  }
  return serve_range(std::move(reply), request, RangeSupport::honoured);
}

}  // namespace

Reply catalogue_answer(const Catalogue& catalogue, const Request& request, std::string_view mobile_api_base) {
  const std::string_view path = request.path;
  if (request.server == "web" && path == kSearchPath) {
    return search_answer(catalogue, request.params);
  }
  if (request.server == "mobile" && path == kTrackPagePath) {
    return track_page_answer(catalogue, request.params, mobile_api_base);
  }
  // Matched by prefix because the rest of the path names the album and track; the other two routes
  // need the exact path.
  if (request.server == "mobile" && path.starts_with(kAudioPrefix)) {
    return audio_answer(catalogue, request);
  }
  return text_reply(404, "no such page");
}

}  // namespace quorvane::sim
