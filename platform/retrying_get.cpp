/*
 * Repeats a GET until attempt_outcome says the answer stands or the request should be given up.
 * Each round of run makes one attempt in try_once, has its result judged, then returns, throws or
 * sleeps in wait_before. One HttpResponse serves all rounds, so the bytes a broken attempt left in
 * its body are there for a resumed one to append to.
 */
#include "platform/retrying_get.h"

#include <condition_variable>
#include <mutex>

#include "platform/body_resume.h"

namespace quorvane {
namespace {

// The answer as the caller sees it once it stands.
HttpResponse finished(HttpResponse response, const Attempt& attempt, std::optional<HttpFailure> failure) {
  if (failure == HttpFailure::answer_refused) {
    response.body.clear();  // a refused answer brought none: the bytes held were an earlier answer's
  } else if (attempt.from && response.status == 206) {
    // The parts joined, as one whole answer.
    response.status = 200;
    response.content_range.clear();
    // The header told only the last part's length: 1000 bytes held and 500 more must read as 1500.
    response.content_length = static_cast<std::int64_t>(response.body.size());
  }
  return response;
}

}  // namespace

// Each object seeds its own generator, so separate clients draw different jitter.
RetryingGet::RetryingGet(HttpSession& session, RetryPolicy policy)
    : session_(session), policy_(std::move(policy)), stop_(session.stop_token()), random_(std::random_device{}()) {}

void RetryingGet::on_retry(RetryObserver observer) { observer_ = std::move(observer); }

HttpResponse RetryingGet::get(const std::string& url, const Headers& headers) {
  return run(url, headers, session_.options().json_page, {}, false);
}

HttpResponse RetryingGet::get_resumable(const std::string& url, const Headers& headers, const ProgressFn& progress) {
  return run(url, headers, session_.options().audio, progress, true);
}

HttpResponse RetryingGet::run(const std::string& url, const Headers& headers, const TransferLimits& limits,
                              const ProgressFn& progress, bool resumable) {
  HttpResponse response;
  Attempt attempt{1, resumable, std::nullopt};
  for (;;) {
    const std::optional<Failure> failure = try_once(url, headers, limits, progress, attempt, response);
    const std::optional<HttpFailure> kind = failure ? std::optional(failure->kind) : std::nullopt;
    const AttemptOutcome outcome = attempt_outcome(attempt, kind, response, policy_, draw());
    switch (outcome.kind) {
      case AttemptOutcome::Kind::done:
        // A failure may still be set here, and finished needs its kind to drop the body of a
        // refused answer.
        return finished(std::move(response), attempt, kind);
      case AttemptOutcome::Kind::give_up:
        // The stored exception is rethrown unchanged unless the outcome brings its own description
        // of what broke.
        if (failure && outcome.broken.empty()) std::rethrow_exception(failure->error);
        throw HttpError("GET " + url + ": " + outcome.broken, HttpFailure::broken);
      case AttemptOutcome::Kind::retry:
      case AttemptOutcome::Kind::resume:
        // Retry and resume differ only in outcome.from, which try_once reads. The number is raised
        // first, so the notice names the coming attempt: 2 after the first fails.
        attempt = Attempt{attempt.number + 1, resumable, outcome.from};
        wait_before({RetryNotice::Phase::waiting, attempt.number, outcome.wait, outcome.cause, outcome.status}, url);
        break;
    }
  }
}

// One attempt into `response`: the whole body, or its rest appended when
// the attempt asks for it and the answer continues it.
std::optional<RetryingGet::Failure> RetryingGet::try_once(const std::string& url, const Headers& headers,
                                                          const TransferLimits& limits, const ProgressFn& progress,
                                                          const Attempt& attempt, HttpResponse& response) {
  const std::optional<ResumeState>& from = attempt.from;
  if (!from) {
    response.body.clear();
  }
  // Progress counts the whole body, also while only its rest arrives.
  std::int64_t shift = 0;
  // With 1000 bytes held, 200 of the remaining 500 are reported as 1200 of 1500. An unknown total
  // stays -1 instead of being shifted, and shift is captured by reference because check sets it
  // later.
  const ProgressFn shifted = [&](std::int64_t received, std::int64_t total) {
    if (progress) progress(received + shift, total > 0 ? total + shift : -1);
  };
  const HeadCheck check = [&](const HttpResponse& head) {
    // A 200 to a resumed request carries the whole body again, so the held bytes are replaced and
    // shift stays 0.
    if (!from || head.status == 200) {
      return BodyStart::replace;
    }
    // Appending a range that does not fit the held bytes would corrupt the body.
    if (!continues_body(head, *from)) {
      return BodyStart::refuse;
    }
    shift = from->offset;
    return BodyStart::append;
  };
  try {
    session_.fetch(url, from ? resume_headers(headers, *from) : headers, response, limits, shifted, check);
    return std::nullopt;
  } catch (const HttpError& error) {
    // Keeps the original exception for run to rethrow; anything other than an HttpError leaves the
    // loop at once.
    return Failure{error.kind(), std::current_exception()};
  }
}

WaitDraw RetryingGet::draw() {
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  return {jitter(random_), std::chrono::system_clock::now()};
}

void RetryingGet::wait_before(RetryNotice notice, const std::string& url) {
  if (observer_) observer_(notice);
  // A stop request ends the wait at once, as it ends a transfer.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  // Nothing notifies this local condition variable, and the false predicate sends spurious
  // wake-ups back to waiting, so only the elapsed time or a stop ends it. The return value is
  // false either way, which is why the token is asked next.
  woken.wait_for(lock, stop_, notice.wait, [] { return false; });
  if (stop_.stop_requested()) {
    throw HttpError("request stopped while waiting to retry: " + url, HttpFailure::stopped);
  }
  // Reached only when the wait ran out, so a stopped request reports waiting but never retrying.
  notice.phase = RetryNotice::Phase::retrying;
  if (observer_) observer_(notice);
}

}  // namespace quorvane
