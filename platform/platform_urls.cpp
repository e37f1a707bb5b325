/*
 * Builds request URLs by appending a fixed path and query to a base, which should not end in a
 * slash because each path starts with one.
 */
#include "platform/platform_urls.h"

#include "platform/percent_encoding.h"

namespace quorvane {

std::string album_search_url(std::string_view web_base, std::string_view encoded_keyword,
                             std::optional<std::int64_t> page) {
  std::string url(web_base);
  url += "/revision/search?core=album&kw=";
  // Encoding again here would turn "%20" into "%2520".
  url += encoded_keyword;
  // Tests whether a number was given, not its value, so page 0 is still sent.
  if (page) {
    url += "&page=";
    url += std::to_string(*page);
  }
  url += "&spellchecker=true&rows=20&condition=relation&device=iPhone";
  return url;
}

std::string album_track_page_url(std::string_view mobile_api_base, std::string_view album_id, std::int64_t page) {
  std::string url(mobile_api_base);
  url += "/mobile/v1/album/track/ts-1534855383505?albumId=";
  url += percent_encode(album_id);
  url += "&device=android&isAsc=true&isQueryInvitationBrand=true&pageId=";
  url += std::to_string(page);
  url += "&pageSize=20&pre_page=0";
  return url;
}

}  // namespace quorvane
