#pragma once

#include <string_view>

#include "platform/http_session.h"

namespace quorvane {

// Forgets the head fields of an earlier answer; the body stays.
void clear_head(HttpResponse& response);

// Takes one raw header line of an answer as it arrives. A status line starts
// a new answer (a redirect's or an interim one came before), so the fields
// always describe the latest answer only.
void take_header_line(HttpResponse& response, std::string_view line);

}  // namespace quorvane
