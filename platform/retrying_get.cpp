#include "platform/retrying_get.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/body_resume.h"
#include "platform/retry_after.h"

namespace quorvane {
namespace {

bool honours_retry_after(long status) { return status == 429 || status == 503; }

}  // namespace

RetryingGet::RetryingGet(HttpSession& session)
    : session_(session),
      policy_(session.options().retry),
      stop_(session.stop_token()),
      random_(std::random_device{}()) {}

void RetryingGet::on_retry(RetryObserver observer) { observer_ = std::move(observer); }

HttpResponse RetryingGet::get(const std::string& url, const Headers& headers) {
  return run(url, headers, session_.options().json_page, {}, false);
}

HttpResponse RetryingGet::get_resumable(const std::string& url, const Headers& headers,
                                        const ProgressFn& progress) {
  return run(url, headers, session_.options().audio, progress, true);
}

HttpResponse RetryingGet::run(const std::string& url, const Headers& headers,
                              const TransferLimits& limits, const ProgressFn& progress,
                              bool resumable) {
  HttpResponse response;
  std::optional<ResumePoint> resume;
  for (int attempt = 1;; ++attempt) {
    const bool last = attempt >= policy_.max_attempts;
    const bool ranged = resumable && resume && !response.body.empty();
    const auto offset = ranged ? static_cast<std::int64_t>(response.body.size()) : 0;
    if (!ranged) {
      response.body.clear();
    }
    // Progress counts the whole body, also while only its rest arrives.
    std::int64_t shift = 0;
    const ProgressFn shifted = [&](std::int64_t received, std::int64_t total) {
      if (progress) progress(received + shift, total > 0 ? total + shift : -1);
    };
    const HeadCheck check = [&](const HttpResponse& head) {
      if (!ranged || head.status == 200) {
        return BodyStart::replace;
      }
      if (!continues_body(head, *resume, offset)) {
        return BodyStart::refuse;
      }
      shift = offset;
      return BodyStart::append;
    };

    try {
      session_.fetch(url, ranged ? resume_headers(headers, *resume, offset) : headers, response,
                     limits, shifted, check);
    } catch (const HttpError& error) {
      if (error.kind() == HttpFailure::answer_refused) {
        // Only a ranged request refuses answers: a busy server keeps the
        // body for later; anything else cannot continue it.
        if (transient_status(response.status) && !last) {
          wait_before(attempt + 1, wait_for_answer(response, attempt + 1),
                      RetryCause::server_status, response.status, url);
          continue;
        }
        resume.reset();
        response.body.clear();
        if (!last) {
          continue;  // whole again, at once: the server is not the trouble
        }
        if (response.status == 206 || response.status == 416) {
          throw HttpError("GET " + url + ": no answer continues the body", HttpFailure::broken);
        }
        return response;  // the caller judges the status, as for any answer
      }
      const std::optional<RetryCause> cause = transient_cause(error);
      if (!cause || last) {
        throw;
      }
      if (response.status == 200) {
        resume = resumable ? resume_point_of(response) : std::nullopt;
      } else if (response.status != 206 && response.status != 0) {
        resume.reset();
      }
      wait_before(attempt + 1, scheduled_wait(attempt + 1), *cause, 0, url);
      continue;
    }

    if (ranged && response.status == 206) {
      // A 206 without a length that ends early looks complete to the transfer.
      if (static_cast<std::int64_t>(response.body.size()) != resume->complete_length) {
        resume.reset();
        response.body.clear();
        if (last) {
          throw HttpError("GET " + url + ": the rest of the body ended early", HttpFailure::broken);
        }
        wait_before(attempt + 1, scheduled_wait(attempt + 1), RetryCause::connection_broken, 0, url);
        continue;
      }
      response.status = 200;
      response.content_range.clear();
      response.content_length = static_cast<std::int64_t>(response.body.size());
      return response;
    }
    if (transient_status(response.status) && !last) {
      wait_before(attempt + 1, wait_for_answer(response, attempt + 1), RetryCause::server_status,
                  response.status, url);
      continue;
    }
    return response;
  }
}

std::chrono::milliseconds RetryingGet::scheduled_wait(int attempt) {
  if (policy_.waits.empty()) {
    return std::chrono::milliseconds::zero();
  }
  const auto index = std::min(static_cast<std::size_t>(std::max(attempt - 2, 0)), policy_.waits.size() - 1);
  std::uniform_real_distribution<double> factor(1.0 - policy_.jitter, 1.0 + policy_.jitter);
  const double wait = static_cast<double>(policy_.waits[index].count()) * factor(random_);
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(wait, 0.0)));
}

std::chrono::milliseconds RetryingGet::wait_for_answer(const HttpResponse& answer, int attempt) {
  if (honours_retry_after(answer.status)) {
    if (const auto asked = retry_after_wait(answer.retry_after, std::chrono::system_clock::now())) {
      return std::min(*asked, policy_.retry_after_cap);
    }
  }
  return scheduled_wait(attempt);
}

void RetryingGet::wait_before(int attempt, std::chrono::milliseconds wait, RetryCause cause,
                              long status, const std::string& url) {
  RetryNotice notice{RetryNotice::Phase::waiting, attempt, wait, cause, status};
  if (observer_) observer_(notice);
  // Closing the window ends the wait at once, as it ends a transfer.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  woken.wait_for(lock, stop_, wait, [] { return false; });
  if (stop_.stop_requested()) {
    throw HttpError("request stopped while waiting to retry: " + url, HttpFailure::stopped);
  }
  notice.phase = RetryNotice::Phase::retrying;
  if (observer_) observer_(notice);
}

}  // namespace quorvane
