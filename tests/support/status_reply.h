#pragma once
// Answers the tests' platforms send in place of the catalogue's.
#include <string>
#include <utility>

#include "sim/exchange.h"

namespace quorvane::test {

// A short plain-text error page with `status`.
inline sim::Reply status_reply(int status) {
  sim::Reply reply;
  reply.status = status;
  reply.content_type = "text/plain";
  reply.body = "error page";
  return reply;
}

// A busy platform's answer: `status` with Retry-After `retry_after`, seconds
// or an HTTP date.
inline sim::Reply busy_reply(std::string retry_after, int status = 503) {
  sim::Reply reply = status_reply(status);
  reply.headers = {{"Retry-After", std::move(retry_after)}};
  return reply;
}

}  // namespace quorvane::test
