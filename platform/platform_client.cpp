#include "platform/platform_client.h"

#include "platform/answer_error.h"
#include "platform/headers.h"
#include "platform/json_answer.h"
#include "platform/platform_urls.h"
#include "platform/status_error.h"

namespace quorvane {
namespace {

// An error page that is no JSON fails as the status it came with, so the
// user is told of the server's trouble rather than of a garbled answer.
nlohmann::json parse_answer(const HttpResponse& response, const std::string& url) {
  try {
    return parse_json_answer(response, url);
  } catch (const AnswerError& error) {
    if (response.status >= 400) {
      throw HttpStatusError(response.status, error.what());
    }
    throw;
  }
}

}  // namespace

PlatformClient::PlatformClient(HttpSession& session, Endpoints endpoints, RetryPolicy retry)
    : calls_(session, std::move(retry)), endpoints_(std::move(endpoints)) {}

void PlatformClient::on_retry(RetryObserver observer) { calls_.on_retry(std::move(observer)); }

nlohmann::json PlatformClient::album_search(std::string_view encoded_keyword, std::optional<std::int64_t> page) {
  const std::string url = album_search_url(endpoints_.web_base, encoded_keyword, page);
  return parse_answer(calls_.get(url, headers()), url);
}

nlohmann::json PlatformClient::album_track_page(std::string_view album_id, std::int64_t page) {
  const std::string url = album_track_page_url(endpoints_.mobile_api_base, album_id, page);
  return parse_answer(calls_.get(url, no_headers()), url);
}

HttpResponse PlatformClient::fetch_audio(const std::string& url, const ProgressFn& progress) {
  return calls_.get_resumable(url, headers(), progress);
}

}  // namespace quorvane
