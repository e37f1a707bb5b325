#include "app/window_ops.h"

#include "app/main_window.h"

namespace quorvane {
namespace {

// About 20 updates a second, so the bar never slows a transfer.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

}  // namespace

WindowOps::WindowOps(UiHandoff& handoff, MainWindow& window, int action)
    : handoff_(handoff), window_(window), action_(action) {}

void WindowOps::append_log(const std::string& line) {
  handoff_.call([w = &window_, line] { w->append_log(line); });
}

std::string WindowOps::entry1_text() {
  return handoff_.call([w = &window_] { return w->entry1_text(); });
}

std::string WindowOps::entry2_text() {
  return handoff_.call([w = &window_] { return w->entry2_text(); });
}

std::string WindowOps::entry3_text() {
  return handoff_.call([w = &window_] { return w->entry3_text(); });
}

void WindowOps::clear_list() {
  handoff_.call([w = &window_] { w->clear_list(); });
}

void WindowOps::append_row(const ResultRow& row, bool more_follow) {
  handoff_.call([w = &window_, row] { w->append_row(row); }, more_follow, &burst_spin_pays_);
  if (!more_follow) burst_spin_pays_ = true;  // the next page is a new burst
}

std::vector<ResultRow> WindowOps::selected_rows() {
  return handoff_.call([w = &window_] { return w->selected_rows(); });
}

void WindowOps::clear_tracks() {
  handoff_.call([w = &window_] { w->clear_tracks(); });
}

void WindowOps::append_track(const TrackEntry& track, bool more_follow) {
  handoff_.call([w = &window_, track] { w->append_track(track); }, more_follow, &burst_spin_pays_);
  if (!more_follow) burst_spin_pays_ = true;  // the next page is a new burst
}

std::vector<SelectedTrack> WindowOps::selected_tracks() {
  return handoff_.call([w = &window_] { return w->selected_tracks(); });
}

void WindowOps::set_progress(double done, double total) {
  const auto now = std::chrono::steady_clock::now();
  const bool final = done >= total;
  if (!final && now - last_progress_ < kProgressInterval) {
    held_progress_ = {done, total};
    return;
  }
  last_progress_ = now;
  post_progress(done, total);
}

void WindowOps::post_progress(double done, double total) {
  held_progress_.reset();
  // Posted, not waited for: this runs inside a transfer, which must not
  // stall behind a busy window.
  handoff_.post_latest(progress_, [w = &window_, action = action_, done, total] {
    w->show_progress(action, done, total);
  });
}

void WindowOps::set_status(const ProgressStatus& status) {
  const auto now = std::chrono::steady_clock::now();
  if (status.detail && now - last_detail_ < kProgressInterval) {
    return;
  }
  last_detail_ = now;
  // A new step or the end: the bar's value catches up with it, so a run
  // that stops after quick tracks does not show fewer of them done.
  if (!status.detail && held_progress_) {
    post_progress(held_progress_->first, held_progress_->second);
  }
  // Posted like the bar's value: a text the window has not shown yet is
  // worth nothing once a newer one comes.
  handoff_.post_latest(status_, [w = &window_, action = action_, status] { w->show_status(action, status); });
}

}  // namespace quorvane
