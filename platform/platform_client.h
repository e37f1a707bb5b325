#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/endpoints.h"
#include "platform/http_session.h"
#include "platform/retrying_get.h"

namespace quorvane {

// The three calls to the audio platform, over one worker's session. Each
// is tried again after failures that may pass, as `retry` says
// (platform/retrying_get.h).
class PlatformClient {
 public:
  PlatformClient(HttpSession& session, Endpoints endpoints, RetryPolicy retry = {});

  // Told about every retry of any of the three calls.
  void on_retry(RetryObserver observer);

  // Album search with `headers`; without a page number it is the probe.
  nlohmann::json album_search(std::string_view encoded_keyword, std::optional<std::int64_t> page);

  // One page of an album's tracks, sent without any user-agent.
  nlohmann::json album_track_page(std::string_view album_id, std::int64_t page);

  // The audio of one track, with `headers`; the URL is used unchanged.
  HttpResponse fetch_audio(const std::string& url, const ProgressFn& progress = {});

 private:
  RetryingGet calls_;
  Endpoints endpoints_;
};

}  // namespace quorvane
