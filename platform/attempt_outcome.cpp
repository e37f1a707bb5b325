#include "platform/attempt_outcome.h"

namespace quorvane {
namespace {

using Kind = AttemptOutcome::Kind;

AttemptOutcome done() { return {}; }

AttemptOutcome give_up(std::string broken = {}) {
  AttemptOutcome outcome;
  outcome.kind = Kind::give_up;
  outcome.broken = std::move(broken);
  return outcome;
}

// Another attempt after `wait`: for the rest of the body when `from` says
// where it goes on, else for the whole.
AttemptOutcome again(std::optional<ResumeState> from, std::chrono::milliseconds wait, RetryCause cause,
                     long status = 0) {
  AttemptOutcome outcome;
  outcome.kind = from ? Kind::resume : Kind::retry;
  outcome.wait = wait;
  outcome.cause = cause;
  outcome.status = status;
  outcome.from = std::move(from);
  return outcome;
}

// Where a body that broke off goes on from: nothing when it cannot be proven
// to be the same body later.
std::optional<ResumeState> rest_after_break(const Attempt& attempt, const HttpResponse& answer) {
  switch (answer.status) {
    case 0:  // no answer: the same rest again
      return attempt.from;
    case 200:
      return attempt.resumable ? resume_state_of(answer) : std::nullopt;
    case 206: {
      if (!attempt.from) return std::nullopt;
      ResumeState further = *attempt.from;
      further.offset = static_cast<std::int64_t>(answer.body.size());
      return further;
    }
    default:
      return std::nullopt;
  }
}

AttemptOutcome after_break(const Attempt& attempt, HttpFailure failure, const HttpResponse& answer, bool last,
                           const RetryPolicy& policy, const WaitDraw& draw) {
  const std::optional<RetryCause> cause = transient_cause(failure);
  if (!cause || last) return give_up();
  return again(rest_after_break(attempt, answer), scheduled_wait(policy, attempt.number + 1, draw), *cause);
}

// Only a request for the rest refuses answers. A busy server keeps the body
// for later; any other answer cannot continue it, so it comes whole again,
// at once: the server is not the trouble.
AttemptOutcome after_refusal(const Attempt& attempt, const HttpResponse& answer, bool last, const RetryPolicy& policy,
                             const WaitDraw& draw) {
  if (last) {
    if (answer.status == 206 || answer.status == 416) return give_up("no answer continues the body");
    return done();  // the caller judges the status, as for any answer
  }
  if (transient_status(answer.status)) {
    return again(attempt.from, answer_wait(policy, attempt.number + 1, answer.status, answer.retry_after, draw),
                 RetryCause::server_status, answer.status);
  }
  return again(std::nullopt, std::chrono::milliseconds::zero(), RetryCause::resume_refused);
}

AttemptOutcome after_answer(const Attempt& attempt, const HttpResponse& answer, bool last, const RetryPolicy& policy,
                            const WaitDraw& draw) {
  if (attempt.from && answer.status == 206) {
    // A 206 without a length that ends early looks complete to the transfer.
    if (static_cast<std::int64_t>(answer.body.size()) == attempt.from->complete_length) return done();
    if (last) return give_up("the rest of the body ended early");
    return again(std::nullopt, scheduled_wait(policy, attempt.number + 1, draw), RetryCause::connection_broken);
  }
  if (transient_status(answer.status) && !last) {
    return again(std::nullopt, answer_wait(policy, attempt.number + 1, answer.status, answer.retry_after, draw),
                 RetryCause::server_status, answer.status);
  }
  return done();
}

}  // namespace

AttemptOutcome attempt_outcome(const Attempt& attempt, std::optional<HttpFailure> failure, const HttpResponse& answer,
                               const RetryPolicy& policy, const WaitDraw& draw) {
  const bool last = attempt.number >= policy.max_attempts;
  if (!failure) return after_answer(attempt, answer, last, policy, draw);
  if (*failure == HttpFailure::answer_refused) return after_refusal(attempt, answer, last, policy, draw);
  return after_break(attempt, *failure, answer, last, policy, draw);
}

}  // namespace quorvane
