#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headers.h"
#include "platform/http_session.h"

namespace quorvane {

// Where a broken body goes on from, and what proves that the rest asked for
// belongs to that very body.
struct ResumeState {
  std::int64_t offset = 0;  // the bytes held: the rest is asked for from here on
  std::string validator;    // the strong ETag, or else the Last-Modified date
  bool by_etag = false;
  std::int64_t complete_length = 0;  // the first answer's length
};

// Where a 200 answer that broke off can be continued from; nothing when it
// cannot be proven to be the same body later: no length, no validator (a
// weak ETag does not count), or a compressed body whose byte offsets are not
// those received.
std::optional<ResumeState> resume_state_of(const HttpResponse& broken);

// Range and If-Range for the rest of the body.
Headers resume_headers(Headers headers, const ResumeState& state);

// Whether the head of an answer to such a request continues the body: a 206
// whose Content-Range starts at the offset, runs to the end and gives the
// same complete length, not compressed, and with the same ETag when it names one.
bool continues_body(const HttpResponse& head, const ResumeState& state);

}  // namespace quorvane
