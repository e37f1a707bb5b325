#include "actions/progress_report.h"

#include "actions/progress_texts.h"

namespace quorvane {

void ProgressReport::step(std::string text) {
  fill_.reset();
  step_ = std::move(text);
  ui_.set_status({ProgressState::running, step_});
}

void ProgressReport::step(std::string text, double done, double total) {
  step(std::move(text));
  fill_ = {done, total};
}

void ProgressReport::detail(std::string text) {
  ui_.set_status({ProgressState::running, std::move(text), true});
}

void ProgressReport::retry(const RetryNotice& notice) {
  const bool waiting = notice.phase == RetryNotice::Phase::waiting;
  if (waiting && fill_) {
    // The failed attempt's bytes, an error page's too, were no part of the step.
    ui_.set_progress(fill_->first, fill_->second);
  }
  const ProgressState state = waiting ? ProgressState::waiting : ProgressState::running;
  ui_.set_status({state, retry_text(step_, notice), true});
}

void ProgressReport::done(std::string text) { ui_.set_status({ProgressState::done, std::move(text)}); }

void ProgressReport::failed(const std::exception_ptr& failure) noexcept {
  try {
    ui_.set_status({ProgressState::failed, failure_text(step_, failure)});
  } catch (...) {
    // The window is gone: there is no bar to tell.
  }
}

}  // namespace quorvane
