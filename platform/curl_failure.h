#pragma once

#include <curl/curl.h>

#include "platform/http_session.h"

namespace quorvane {

// What kind of failure a transfer's result code stands for.
HttpFailure failure_kind(CURLcode code);

}  // namespace quorvane
