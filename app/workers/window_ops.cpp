#include "app/workers/window_ops.h"

#include "app/window/main_window.h"
#include "app/workers/worker_registry.h"

#include <utility>

namespace quorvane {

WindowOps::WindowOps(UiHandoff& handoff, MainWindow& window, int action)
    : handoff_(handoff), window_(window), mailbox_(window.bar_mailbox(action)) {
  if (!mailbox_) {
    mailbox_ = std::make_shared<BarMailbox>();  // an action the bar has let go: nobody reads it
  }
}

void WindowOps::note_failure(const std::exception_ptr& failure) noexcept {
  try {
    snapshot_.failure = failure_message(failure);
  } catch (...) {
    // No memory for the words: the bar still tells the failure.
  }
}

void WindowOps::append_log(const std::string& line) {
  // Without the stop, only the close fails it.
  const std::stop_token stop = std::exchange(line_commits_, false) ? std::stop_token() : stop_;
  handoff_.call([w = &window_, line] { w->append_log(line); }, stop);
}

std::string WindowOps::entry1_text() {
  return call([w = &window_] { return w->entry1_text(); });
}

std::string WindowOps::entry2_text() {
  return call([w = &window_] { return w->entry2_text(); });
}

std::string WindowOps::entry3_text() {
  return call([w = &window_] { return w->entry3_text(); });
}

void WindowOps::clear_list() {
  call([w = &window_] { w->clear_list(); });
}

void WindowOps::append_row(const ResultRow& row) {
  call([w = &window_, row] { w->append_row(row); });
}

std::vector<ResultRow> WindowOps::selected_rows() {
  return call([w = &window_] { return w->selected_rows(); });
}

void WindowOps::clear_tracks() {
  call([w = &window_] { w->clear_tracks(); });
}

void WindowOps::append_track(const TrackEntry& track) {
  call([w = &window_, track] { w->append_track(track); });
}

std::vector<SelectedTrack> WindowOps::selected_tracks() {
  return call([w = &window_] { return w->selected_tracks(); });
}

void WindowOps::set_progress(double done, double total) {
  snapshot_.done = done;
  snapshot_.total = total;
  publish();
}

void WindowOps::set_status(const ProgressStatus& status) {
  snapshot_.status = status;
  if (!status.detail) {
    snapshot_.step = status.text;
  }
  publish();
}

void WindowOps::begin_commit() {
  if (stop_.stop_requested() || mailbox_->stopped()) {
    throw HandoffStopped();
  }
  line_commits_ = true;
}

void WindowOps::reach_end() {
  if (stop_.stop_requested() || !mailbox_->reach_end()) {
    throw HandoffStopped();
  }
}

void WindowOps::publish() {
  if (stop_.stop_requested()) {
    throw HandoffStopped();
  }
  // An end that the user's stop came before is no end of this action.
  const ProgressState state = snapshot_.status.state;
  if ((state == ProgressState::done || state == ProgressState::failed) && !mailbox_->reach_end()) {
    throw HandoffStopped();
  }
  // Not waited for: this runs inside a transfer, which must not stall
  // behind a busy window. Only a put that finds the bar asleep wakes it.
  if (mailbox_->put(snapshot_)) {
    handoff_.post([w = &window_] { w->collect_bar(); }, stop_);
  }
}

}  // namespace quorvane
