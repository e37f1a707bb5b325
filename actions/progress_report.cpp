#include "actions/progress_report.h"

#include "actions/progress_texts.h"

namespace quorvane {

void ProgressReport::step(std::string text) {
  step_ = std::move(text);
  ui_.set_status({ProgressState::running, step_});
}

void ProgressReport::detail(std::string text) {
  ui_.set_status({ProgressState::running, std::move(text), true});
}

void ProgressReport::retry(const RetryNotice& notice) {
  const ProgressState state =
      notice.phase == RetryNotice::Phase::waiting ? ProgressState::waiting : ProgressState::running;
  ui_.set_status({state, retry_text(step_, notice)});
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
