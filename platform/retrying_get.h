#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <stop_token>
#include <string>

#include "platform/attempt_outcome.h"
#include "platform/http_session.h"
#include "platform/retry_policy.h"
#include "platform/transient_failure.h"

namespace quorvane {

// Told about each retry: once when the wait begins, once when the attempt starts.
struct RetryNotice {
  enum class Phase { waiting, retrying };
  Phase phase = Phase::waiting;
  int attempt = 2;  // the attempt to come, counted from 1
  std::chrono::milliseconds wait{0};
  RetryCause cause = RetryCause::connection_broken;
  long status = 0;  // the answer's status when the cause is server_status
};
using RetryObserver = std::function<void(const RetryNotice&)>;

// GETs over one session that try again, as `policy` says, when a failure
// may pass: the same request each time, so nothing of the callers' order
// changes. When the last attempt fails too, its failure stands: a transport
// failure is thrown, an answer with an error status is returned as it came.
class RetryingGet {
 public:
  explicit RetryingGet(HttpSession& session, RetryPolicy policy = {});

  void on_retry(RetryObserver observer);

  // A JSON call, within the session's page limits: each attempt asks for the
  // whole answer.
  HttpResponse get(const std::string& url, const Headers& headers);

  // An audio fetch, within the session's audio limits: a body that broke
  // off is asked for from where it broke, when the server can prove it is
  // still the same body; otherwise whole again. A completed body is returned
  // as one 200 answer.
  HttpResponse get_resumable(const std::string& url, const Headers& headers, const ProgressFn& progress);

 private:
  struct Failure {
    HttpFailure kind;
    std::exception_ptr error;
  };

  HttpResponse run(const std::string& url, const Headers& headers, const TransferLimits& limits,
                   const ProgressFn& progress, bool resumable);
  std::optional<Failure> try_once(const std::string& url, const Headers& headers, const TransferLimits& limits,
                                  const ProgressFn& progress, const Attempt& attempt, HttpResponse& response);
  WaitDraw draw();
  void wait_before(RetryNotice notice, const std::string& url);

  HttpSession& session_;
  RetryPolicy policy_;
  std::stop_token stop_;
  RetryObserver observer_;
  std::minstd_rand random_;
};

}  // namespace quorvane
