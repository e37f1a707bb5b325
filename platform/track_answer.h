#pragma once

#include "platform/http_session.h"

namespace quorvane {

// Whether an audio answer is a track: a success (2xx) that carries content.
// 204 and 205 never do; a 304 or a 3xx without Location that libcurl hands
// back as final, an error page, or an empty body is no track, and writing it
// would replace a good file and log a failure as a download.
bool is_track_answer(const HttpResponse& response);

}  // namespace quorvane
