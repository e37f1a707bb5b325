// What follows an attempt of a GET, decided from how it ended alone: no
// server, no clock, no chance.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/attempt_outcome.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Kind = AttemptOutcome::Kind;

// The full length the resumable cases work with: 400 bytes held leave 600 to come, which is what
// the 206 answers with an announced length give.
constexpr std::int64_t kLength = 1000;
// The quotes are part of the value. Without a W/ prefix the tag is strong; where the table uses a
// weak one instead, the resume has to rest on kDate.
const std::string kEtag = "\"v1\"";
const std::string kDate = "Tue, 01 Dec 2026 10:00:00 GMT";

// The head of an answer and `held` bytes of body.
HttpResponse answer(long status, std::size_t held = 0, std::int64_t length = -1) {
  // A length left at -1 means that none was announced. In "audio broken, no length" that alone
  // turns a resume into a retry from the start, though 400 bytes and a strong ETag are at hand.
  HttpResponse response;
  response.status = status;
  response.body.assign(held, 'x');
  response.content_length = length;
  return response;
}

HttpResponse with_header(HttpResponse response, std::string etag, std::string last_modified = {}) {
  response.etag = std::move(etag);
  response.last_modified = std::move(last_modified);
  return response;
}

HttpResponse busy(long status, std::string retry_after) {
  // The 7 bytes are the error answer's own body. In "busy instead of the rest" the next offset
  // must still be 400, so it has to come from the attempt's resume state and not from the size of
  // this body.
  HttpResponse response = answer(status, 7);
  response.retry_after = std::move(retry_after);
  return response;
}

// The rest of the whole body of kLength bytes, from `offset` on.
ResumeState rest_from(std::int64_t offset) { return ResumeState{offset, kEtag, true, kLength}; }

TEST(AttemptOutcome, FollowsFromStatusResumeStateAndAttempt) {
  struct Case {
    const char* name;
    Attempt attempt;
    std::optional<HttpFailure> failure;
    HttpResponse answer;
    Kind kind;
    std::chrono::milliseconds wait = 0ms;
    // Rows that end after the wait still check this default, so a bare "retry, 1s" also claims a
    // broken connection as the cause.
    RetryCause cause = RetryCause::connection_broken;
    // Stays 0 when the transfer itself failed, even if a head with status 200 or 503 had arrived
    // before the break.
    long status = 0;
    std::optional<ResumeState> from = std::nullopt;
    bool names_why = false;  // give_up: with a reason of its own, not the transfer's failure
  };
  // The flag is what separates a page from audio: the same broken 200 with a strong ETag is
  // fetched anew for the page and resumed for the audio.
  const Attempt page{1, false, std::nullopt};
  const Attempt audio{1, true, std::nullopt};
  // Five is the last attempt under the default policy; attempt 4 still gets a wait of 8 s in the
  // table.
  const Attempt last_page{5, false, std::nullopt};
  // As attempt 2 it waits 2 s by the schedule. The offset counts from byte 0 of the whole body:
  // when the 206 breaks with 700 bytes held, the next offset is 700, not 400 + 700.
  const Attempt resuming{2, true, rest_from(400)};
  const Attempt last_resuming{5, true, rest_from(400)};
  const std::vector<Case> cases = {
      // Answers that stand.
      {"200", page, std::nullopt, answer(200, 10, 10), Kind::done},
      {"404 is final", page, std::nullopt, answer(404, 10), Kind::done},
      {"503 on the last attempt stands", last_page, std::nullopt, answer(503, 10), Kind::done},
      // Statuses that may pass: the schedule, or the server's Retry-After on 429 and 503.
      {"503 without Retry-After", page, std::nullopt, answer(503), Kind::retry, 1s, RetryCause::server_status, 503},
      {"503 with Retry-After", page, std::nullopt, busy(503, "7"), Kind::retry, 7s, RetryCause::server_status, 503},
      {"429 past the cap", page, std::nullopt, busy(429, "3600"), Kind::retry, 60s, RetryCause::server_status, 429},
      {"500 has no say in the wait", Attempt{2, false, std::nullopt}, std::nullopt, busy(500, "7"), Kind::retry, 2s,
       RetryCause::server_status, 500},
      {"408 on attempt 4", Attempt{4, false, std::nullopt}, std::nullopt, answer(408), Kind::retry, 8s,
       RetryCause::server_status, 408},
      // Transfer failures.
      {"refused connection", page, HttpFailure::connect, answer(0), Kind::retry, 1s, RetryCause::connect_failed},
      {"stalled", Attempt{3, false, std::nullopt}, HttpFailure::timed_out, answer(0), Kind::retry, 4s,
       RetryCause::timed_out},
      {"reset on the last attempt", last_page, HttpFailure::broken, answer(0), Kind::give_up},
      {"certificate", page, HttpFailure::tls, answer(0), Kind::give_up},
      {"past the size limit", audio, HttpFailure::too_large, answer(200, 10), Kind::give_up},
      {"stopped", audio, HttpFailure::stopped, answer(0), Kind::give_up},
      // A body that broke off: its rest only when it can be proven the same body.
      {"audio broken, strong ETag", audio, HttpFailure::broken, with_header(answer(200, 400, kLength), kEtag),
       Kind::resume, 1s, RetryCause::connection_broken, 0, rest_from(400)},
      {"audio broken, Last-Modified only", audio, HttpFailure::broken,
       with_header(answer(200, 400, kLength), "W/\"v1\"", kDate), Kind::resume, 1s, RetryCause::connection_broken, 0,
       ResumeState{400, kDate, false, kLength}},
      {"audio broken, no validator", audio, HttpFailure::broken, answer(200, 400, kLength), Kind::retry, 1s},
      {"audio broken, no length", audio, HttpFailure::broken, with_header(answer(200, 400), kEtag), Kind::retry, 1s},
      {"audio broken before any byte", audio, HttpFailure::broken, with_header(answer(200, 0, kLength), kEtag),
       Kind::retry, 1s},
      {"page broken, strong ETag", page, HttpFailure::broken, with_header(answer(200, 400, kLength), kEtag),
       Kind::retry, 1s},
      {"error page broken", audio, HttpFailure::broken, with_header(answer(503, 400, kLength), kEtag), Kind::retry, 1s},
      // While the rest arrives.
      {"rest complete", resuming, std::nullopt, answer(206, kLength, 600), Kind::done},
      {"rest broken again", resuming, HttpFailure::broken, answer(206, 700, 600), Kind::resume, 2s,
       RetryCause::connection_broken, 0, rest_from(700)},
      {"no answer to the rest", resuming, HttpFailure::connect, answer(0, 400), Kind::resume, 2s,
       RetryCause::connect_failed, 0, rest_from(400)},
      {"rest ended early", resuming, std::nullopt, answer(206, 900), Kind::retry, 2s},
      {"rest ended early on the last attempt", last_resuming, std::nullopt, answer(206, 900), Kind::give_up, 0ms,
       RetryCause::connection_broken, 0, std::nullopt, true},
      {"200 instead of the rest", resuming, std::nullopt, answer(200, kLength, kLength), Kind::done},
      // An answer that does not continue the body is refused at its head.
      {"busy instead of the rest", resuming, HttpFailure::answer_refused, busy(503, "3"), Kind::resume, 3s,
       RetryCause::server_status, 503, rest_from(400)},
      {"rest refused: whole again, at once", resuming, HttpFailure::answer_refused, answer(416, 400), Kind::retry, 0ms,
       RetryCause::resume_refused},
      {"206 of another body: whole again, at once", resuming, HttpFailure::answer_refused, answer(206, 400),
       Kind::retry, 0ms, RetryCause::resume_refused},
      {"refused 206 on the last attempt", last_resuming, HttpFailure::answer_refused, answer(206, 400), Kind::give_up,
       0ms, RetryCause::connection_broken, 0, std::nullopt, true},
      {"refused 416 on the last attempt", last_resuming, HttpFailure::answer_refused, answer(416, 400), Kind::give_up,
       0ms, RetryCause::connection_broken, 0, std::nullopt, true},
      {"refused 404 on the last attempt stands", last_resuming, HttpFailure::answer_refused, answer(404, 400),
       Kind::done},
      {"refused 503 on the last attempt stands", last_resuming, HttpFailure::answer_refused, busy(503, "3"),
       Kind::done},
  };
  const RetryPolicy policy;
  // Zero jitter makes the waits exactly 1, 2, 4 and 8 s after attempts 1 to 4, so the table can
  // compare them for equality.
  const WaitDraw draw{0.0, std::chrono::system_clock::from_time_t(1'796'000'000)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttemptOutcome outcome = attempt_outcome(c.attempt, c.failure, c.answer, policy, draw);
    EXPECT_EQ(outcome.kind, c.kind);
    // Nothing is waited for after done or give_up, so these three fields are not compared there.
    // The give_up rows that fill them in do so just to reach names_why, the last member.
    if (c.kind == Kind::retry || c.kind == Kind::resume) {
      EXPECT_EQ(outcome.wait, c.wait);
      EXPECT_EQ(outcome.cause, c.cause);
      EXPECT_EQ(outcome.status, c.status);
    }
    // Must be an ASSERT, because the block below dereferences outcome.from. A mismatch ends the
    // whole test, not just this row.
    ASSERT_EQ(outcome.from.has_value(), c.from.has_value());
    if (c.from) {
      EXPECT_EQ(outcome.from->offset, c.from->offset);
      EXPECT_EQ(outcome.from->validator, c.from->validator);
      EXPECT_EQ(outcome.from->by_etag, c.from->by_etag);
      EXPECT_EQ(outcome.from->complete_length, c.from->complete_length);
    }
    // A reason is expected where the transfer's own failure would not explain giving up: a rest
    // that ended early, or a refused 206 or 416, on the last attempt. "Reset on the last attempt"
    // must leave it empty.
    EXPECT_EQ(!outcome.broken.empty(), c.names_why) << outcome.broken;
  }
}

TEST(AttemptOutcome, WaitsVaryWithinTheJitterAndTheLastOneRepeats) {
  RetryPolicy policy;
  // Room for attempt 9: with the default of five, the failure of attempt 8 would give up instead
  // of yielding a wait.
  policy.max_attempts = 9;
  // The wait before attempt N is decided when attempt N - 1 ends, hence the subtraction below.
  const auto wait_before = [&](int attempt, double jitter) {
    const AttemptOutcome outcome = attempt_outcome(Attempt{attempt - 1, false, std::nullopt}, HttpFailure::broken,
                                                   answer(0), policy, {jitter, {}});
    EXPECT_EQ(outcome.kind, Kind::retry);
    return outcome.wait;
  };
  // Full jitter is a fifth of the scheduled wait either way: 1 s becomes 800 ms at -1.0 and 1200
  // ms at 1.0.
  EXPECT_EQ(wait_before(2, -1.0), 800ms);
  EXPECT_EQ(wait_before(2, 1.0), 1200ms);
  EXPECT_EQ(wait_before(5, 0.0), 8s);
  // Attempt 8 is past the end of the four waits, so the last one, 8 s, is used again; half the
  // jitter adds 10 percent, giving 8800 ms.
  EXPECT_EQ(wait_before(9, 0.5), 8800ms);
  // With no schedule at all the retry follows at once, whatever the jitter.
  policy.waits.clear();
  EXPECT_EQ(wait_before(3, 1.0), 0ms);
}

TEST(AttemptOutcome, RetryAfterCountsFromTheAnswersDate) {
  const auto now = std::chrono::system_clock::from_time_t(1'796'000'000);  // a Thursday of 2026
  const std::time_t later = 1'796'000'030;
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&later));
  // The date lies 30 s after the `now` handed in. Jitter is at its maximum on purpose: applied
  // here, it would make the wait 36 s.
  const AttemptOutcome outcome = attempt_outcome(Attempt{1, false, std::nullopt}, std::nullopt, busy(503, date),
                                                 RetryPolicy{}, WaitDraw{1.0, now});
  EXPECT_EQ(outcome.kind, Kind::retry);
  EXPECT_EQ(outcome.wait, 30s) << "no jitter on the server's own wait";
}

}  // namespace
}  // namespace quorvane
