#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/body_resume.h"
#include "platform/http_session.h"
#include "platform/retry_policy.h"
#include "platform/transient_failure.h"

namespace quorvane {

// One attempt of a GET: its number (from 1), whether its body may be
// continued after a break (audio), and the rest it asked for, if any.
struct Attempt {
  int number = 1;
  bool resumable = false;
  std::optional<ResumeState> from;
};

// What happens after an attempt.
struct AttemptOutcome {
  enum class Kind {
    done,     // the answer stands: a whole body, or a status the caller judges
    retry,    // after `wait`, the whole body again
    resume,   // after `wait`, the rest of the body from `from->offset`
    give_up,  // the failure stands: the transfer's own, or `broken` when it names one
  };
  Kind kind = Kind::done;
  // retry and resume: how long to wait, and why, as the user is told.
  std::chrono::milliseconds wait{0};
  RetryCause cause = RetryCause::connection_broken;
  long status = 0;                  // the answer's status when the cause is server_status
  std::optional<ResumeState> from;  // resume only
  std::string broken;               // give_up: why no whole body came, when the transfer did not fail
};

// The decision after one attempt, from how it ended: `failure` when the
// transfer failed, and `answer`, the head of the last answer (status 0 when
// none came) with the body held now.
AttemptOutcome attempt_outcome(const Attempt& attempt, std::optional<HttpFailure> failure, const HttpResponse& answer,
                               const RetryPolicy& policy, const WaitDraw& draw);

}  // namespace quorvane
