#include "platform/platform_client.h"

#include "platform/headers.h"
#include "platform/json_answer.h"
#include "platform/platform_urls.h"

namespace quorvane {

PlatformClient::PlatformClient(HttpSession& session, Endpoints endpoints)
    : calls_(session), endpoints_(std::move(endpoints)) {}

void PlatformClient::on_retry(RetryObserver observer) { calls_.on_retry(std::move(observer)); }

nlohmann::json PlatformClient::album_search(std::string_view encoded_keyword,
                                            std::optional<std::int64_t> page) {
  const std::string url = album_search_url(endpoints_.web_base, encoded_keyword, page);
  return parse_json_answer(calls_.get(url, headers()), url);
}

nlohmann::json PlatformClient::album_track_page(std::string_view album_id, std::int64_t page) {
  const std::string url = album_track_page_url(endpoints_.mobile_api_base, album_id, page);
  return parse_json_answer(calls_.get(url, no_headers()), url);
}

HttpResponse PlatformClient::fetch_audio(const std::string& url, const ProgressFn& progress) {
  return calls_.get_resumable(url, headers(), progress);
}

}  // namespace quorvane
