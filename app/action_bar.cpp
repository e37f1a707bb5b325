#include "app/action_bar.h"

#include <QProgressBar>

#include <algorithm>
#include <chrono>

#include "actions/progress_texts.h"
#include "app/progress_look.h"

namespace quorvane {
namespace {

constexpr int kSteps = 1000;
// One paint of the bar takes about 1 ms of the UI thread while a worker
// waits for its next row: ten changes a second show a moving count as well.
constexpr auto kPace = std::chrono::milliseconds(100);

bool ends(const ProgressStatus& status) {
  return status.state == ProgressState::done || status.state == ProgressState::failed;
}

}  // namespace

ActionBar::ActionBar(QProgressBar* bar) : QObject(bar), bar_(bar) {
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  pace_.setSingleShot(true);
  connect(&pace_, &QTimer::timeout, this, [this] {
    if (pending_) apply();
  });
}

int ActionBar::begin() {
  shown_ = ++newest_;
  running_[shown_] = {};
  refresh(true);
  return shown_;
}

void ActionBar::progress(int action, double done, double total) {
  const auto found = running_.find(action);
  if (found == running_.end()) return;  // a late value of an action that has ended
  found->second.fraction = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
  if (action == shown_) refresh();
}

void ActionBar::status(int action, const ProgressStatus& status) {
  const auto found = running_.find(action);
  if (found == running_.end()) return;
  found->second.status = status;
  if (ends(status)) {
    ended_ = found->second;
    running_.erase(found);
    if (action == shown_) shown_ = running_.empty() ? 0 : running_.rbegin()->first;
    refresh(true);  // the count of the others changed too
  } else if (action == shown_) {
    refresh();
  }
}

void ActionBar::refresh(bool at_once) {
  if (pace_.isActive() && !at_once) {
    pending_ = true;
    return;
  }
  apply();
}

void ActionBar::apply() {
  pending_ = false;
  pace_.start(kPace);
  const auto shown = running_.find(shown_);
  Shown now = shown == running_.end() ? ended_ : shown->second;
  if (running_.size() > 1) {
    now.status.text = others_running_text(now.status.text, running_.size() - 1);
  }
  bar_->setValue(static_cast<int>(now.fraction * kSteps + 0.5));
  show_progress_look(*bar_, now.status);
}

}  // namespace quorvane
