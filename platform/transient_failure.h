#pragma once

#include <optional>

#include "platform/http_session.h"

namespace quorvane {

// A failure worth trying again, and the reason the user is shown for it.
enum class RetryCause {
  connect_failed,
  connection_broken,
  timed_out,
  server_status,
  resume_refused,  // the server would not send the rest of a broken body: it comes whole again
};

// 408, 429, 500, 502, 503 and 504: the server may answer later.
bool transient_status(long status);

// A request failure that may pass; nothing for one that will not
// (certificates, refused URLs, a stop, a refused answer...).
std::optional<RetryCause> transient_cause(HttpFailure failure);

}  // namespace quorvane
