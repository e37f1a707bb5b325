#pragma once

#include "actions/checkpoints.h"
#include "platform/endpoints.h"
#include "platform/http_session.h"
#include "platform/retry_policy.h"

namespace quorvane {

// What the window's workers talk to: the built-in bases in the app, a
// simulator on loopback in the demo and the tests.
struct AppConfig {
  Endpoints endpoints;
  HttpOptions http;
  RetryPolicy retry;
  // Where the tests hold the workers; nothing in the program as shipped.
  Checkpoints checkpoints{};
};

}  // namespace quorvane
