#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headers.h"
#include "platform/http_session.h"

namespace quorvane {

// What a broken answer tells about its body, so that only the rest of that
// very body is asked for and appended.
struct ResumePoint {
  std::string validator;  // the strong ETag, or else the Last-Modified date
  bool by_etag = false;
  std::int64_t complete_length = 0;
};

// Where a 200 answer that broke off can be continued from; nothing when it
// cannot be proven to be the same body later: no length, no validator (a
// weak ETag does not count), or a compressed body whose byte offsets are not
// those received.
std::optional<ResumePoint> resume_point_of(const HttpResponse& broken);

// Range and If-Range for the rest of the body from byte `offset` on.
Headers resume_headers(Headers headers, const ResumePoint& point, std::int64_t offset);

// Whether the head of an answer to such a request continues the body: a 206
// whose Content-Range starts at `offset`, runs to the end and gives the same
// complete length, not compressed, and with the same ETag when it names one.
bool continues_body(const HttpResponse& head, const ResumePoint& point, std::int64_t offset);

}  // namespace quorvane
