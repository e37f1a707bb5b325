#include "actions/progress_report.h"

#include <algorithm>

#include "actions/progress_texts.h"

namespace quorvane {
namespace {

// An extra of the bar's text, set off from what stands before it. Built by
// appending: GCC 12's Release build for Windows warned of an overlapping
// copy in `"  " + text`.
std::string set_off(std::size_t blanks, const std::string& text) {
  std::string extra(blanks, ' ');
  extra += text;
  return extra;
}

}  // namespace

void ProgressReport::step(std::string text) {
  fill_.reset();
  step_ = std::move(text);
  ui_.set_status({ProgressState::running, step_});
}

void ProgressReport::step(std::string text, double done, double total) {
  step(std::move(text));
  fill_ = {done, total};
}

void ProgressReport::detail(std::string text) { ui_.set_status({ProgressState::running, std::move(text), true}); }

void ProgressReport::track_step(std::size_t task, std::size_t tasks) {
  const auto now = DownloadPace::Clock::now();
  task_ = task;
  tasks_ = tasks;
  told_.reset();
  pace_.track_begins(now);
  fill_ = {static_cast<double>(task - 1), static_cast<double>(tasks)};
  step_ = download_text(task, tasks);
  ProgressStatus status{ProgressState::running, step_};
  if (const auto left = pace_.selection_left(tasks - task, -1, now)) {
    status.extras.push_back(set_off(2, selection_left_text(std::chrono::round<std::chrono::seconds>(*left))));
  }
  ui_.set_status(status);
}

void ProgressReport::transfer(std::int64_t received, std::int64_t length) {
  const auto now = DownloadPace::Clock::now();
  const bool whole = length >= 0 && received >= length;
  if (told_ && now - *told_ < kPace && !whole) return;
  told_ = now;
  pace_.arrived(received, now);
  const auto done = static_cast<double>(task_ - 1);
  if (length > 0) {
    const double part = static_cast<double>(received) / static_cast<double>(length);
    ui_.set_progress(done + std::min(part, 1.0), static_cast<double>(tasks_));
  }
  ProgressStatus status{ProgressState::running, step_, true, {set_off(1, bytes_text(received, length))}};
  if (const auto speed = pace_.bytes_per_second(now)) status.extras.push_back(set_off(2, speed_text(*speed)));
  const auto track_left = pace_.track_left(length, now);
  if (track_left) {
    status.extras.push_back(set_off(2, track_left_text(std::chrono::round<std::chrono::seconds>(*track_left))));
  }
  // On the last track its own time left says it all.
  const auto all_left = pace_.selection_left(tasks_ - task_, length, now);
  if (all_left && !(task_ == tasks_ && track_left)) {
    status.extras.push_back(set_off(2, selection_left_text(std::chrono::round<std::chrono::seconds>(*all_left))));
  }
  ui_.set_status(status);
}

void ProgressReport::track_done() { pace_.track_ends(DownloadPace::Clock::now()); }

void ProgressReport::retry(const RetryNotice& notice) {
  const bool waiting = notice.phase == RetryNotice::Phase::waiting;
  if (waiting) {
    pace_.pause();  // the wait is no part of the speed
    told_.reset();  // the first bytes after it show at once
  }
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
