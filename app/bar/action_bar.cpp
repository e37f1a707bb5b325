#include "app/bar/action_bar.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <utility>

#include "actions/progress_texts.h"
#include "app/bar/progress_look.h"
#include "app/common/utf8_qstring.h"

namespace quorvane {
namespace {

constexpr int kSteps = 1000;
// The bar takes the actions' news at most this often. Over the bench's
// network profile, taking them every frame (16 ms) cost the UI thread
// 1.9-2.2 s in the download against 0.40 s at this pace (the album walk
// 1.04 s against 0.73 s, the search 0.43-0.48 s against 0.35 s), mostly in
// painting the bar; ten changes a second still show a moving count.
constexpr auto kPace = std::chrono::milliseconds(100);
// Room kept free beside a text inside the bar's frame.
constexpr int kTextMargin = 24;
constexpr int kButtonWidth = 36;
constexpr int kButtonInset = 2;

const QString kStopLook = QStringLiteral(
    "QPushButton { padding: 0px 4px; border: 1px solid #7a7a7a; border-radius: 2px;"
    " background: #fdfdfd; color: #202020; }"
    "QPushButton:hover { background: #e9e9e9; }"
    "QPushButton:pressed { background: #d2d2d2; }"
    "QPushButton:focus { border: 2px solid #1f5fa8; }");

bool ends(const ProgressStatus& status) {
  return status.state == ProgressState::done || status.state == ProgressState::failed;
}

double fraction_of(const BarSnapshot& snapshot) {
  return snapshot.total > 0 ? std::clamp(snapshot.done / snapshot.total, 0.0, 1.0) : 0.0;
}

}  // namespace

ActionBar::ActionBar(QProgressBar* bar) : QObject(bar), bar_(bar), stop_(new QPushButton(QStringLiteral("停止"), bar)) {
  bar_->setRange(0, kSteps);
  bar_->setValue(0);
  stop_->setObjectName(QStringLiteral("stopButton"));
  stop_->setAccessibleName(QStringLiteral("停止"));
  stop_->setToolTip(QStringLiteral("停止进度条显示的操作"));
  stop_->setStyleSheet(kStopLook);
  // Inside the bar's own rectangle, at its right end, over no other widget.
  stop_->setGeometry(bar_->width() - kButtonWidth - kButtonInset, kButtonInset, kButtonWidth,
                     bar_->height() - 2 * kButtonInset);
  stop_->hide();
  connect(stop_, &QPushButton::clicked, this, &ActionBar::stop_shown);
  pace_.setSingleShot(true);
  pace_.setInterval(kPace);
  connect(&pace_, &QTimer::timeout, this, &ActionBar::on_pace);
}

int ActionBar::begin() {
  shown_ = ++newest_;
  running_.try_emplace(shown_);
  ended_.clear();
  refresh(true);
  return shown_;
}

std::shared_ptr<BarMailbox> ActionBar::mailbox(int action) const {
  const auto found = running_.find(action);
  return found == running_.end() ? nullptr : found->second.mailbox;
}

void ActionBar::collect() {
  if (pace_.isActive()) {
    return;  // the next tenth takes it
  }
  take_snapshots();
  if (pending_) {
    apply();
  }
  // A mailbox that gave a snapshot stays awake: look again at the next tenth.
  pace_.start();
}

void ActionBar::status(int action, const ProgressStatus& status) {
  const auto found = running_.find(action);
  if (found == running_.end()) return;
  BarSnapshot snapshot = found->second.snapshot;
  snapshot.status = status;
  absorb(action, snapshot);
  if (pending_) refresh(false);
}

void ActionBar::stop_shown() {
  const auto found = running_.find(shown_);
  if (found == running_.end()) return;
  const int action = shown_;
  BarMailbox& mailbox = *found->second.mailbox;
  // The mailbox decides between this stop and the worker's own end, so the
  // worker abides by what the bar shows.
  const bool stopped = mailbox.stop();
  if (const auto last = mailbox.take()) absorb(action, *last);
  if (running_.count(action) == 0) return;  // its end was here already
  if (!stopped) {
    // Reached before the click, the action's end is how it ended: it shows
    // as soon as it comes.
    if (pending_) refresh(false);
    return;
  }
  const BarSnapshot& now = running_.at(action).snapshot;
  end(action,
      {ProgressState::stopped, stopped_text(now.step.empty() ? now.status.text : now.step), {}, fraction_of(now)});
  emit stopRequested(action);
}

bool ActionBar::take_snapshots() {
  std::vector<std::pair<int, BarSnapshot>> taken;
  for (auto& [action, running] : running_) {
    if (auto snapshot = running.mailbox->take()) taken.emplace_back(action, std::move(*snapshot));
  }
  for (const auto& [action, snapshot] : taken) absorb(action, snapshot);
  return !taken.empty();
}

void ActionBar::absorb(int action, const BarSnapshot& snapshot) {
  const auto found = running_.find(action);
  if (found == running_.end()) return;
  if (ends(snapshot.status)) {
    end(action, {snapshot.status.state, snapshot.status.text, snapshot.failure, fraction_of(snapshot)});
    return;
  }
  found->second.snapshot = snapshot;
  if (action == shown_) pending_ = true;
}

void ActionBar::end(int action, EndedAction ended) {
  const ProgressState how = ended.state;
  ended_.push_back(std::move(ended));
  running_.erase(action);
  if (action == shown_) shown_ = running_.empty() ? 0 : running_.rbegin()->first;
  refresh(true);  // the count of the others changed too
  emit this->ended(how);
}

void ActionBar::on_pace() {
  const bool taken = take_snapshots();
  const bool changed = pending_;
  if (changed) {
    apply();
  }
  // Quiet mailboxes are asleep now: the next put wakes the bar.
  if (taken || changed) {
    pace_.start();
  }
}

void ActionBar::refresh(bool at_once) {
  if (pace_.isActive() && !at_once) {
    pending_ = true;
    return;
  }
  apply();
  pace_.start();
}

void ActionBar::apply() {
  pending_ = false;
  const bool busy = !running_.empty();
  const auto failures = static_cast<std::size_t>(std::count_if(
      ended_.begin(), ended_.end(), [](const EndedAction& end) { return end.state == ProgressState::failed; }));
  ProgressStatus status;
  std::string notes;
  double fraction = 0;
  if (busy) {
    const BarSnapshot& now = running_.at(shown_).snapshot;
    status = now.status;
    fraction = fraction_of(now);
    if (running_.size() > 1) notes = others_running_text(notes, running_.size() - 1);
    if (failures > 0) notes = failures_beside_text(notes, failures);
  } else {
    const EndedAction summary = summary_of(ended_);
    status = {summary.state, summary.text};
    fraction = summary.fraction;
  }
  stop_->setVisible(busy);
  // The text is centred: beside the button it has the bar less twice the button.
  const int room = bar_->contentsRect().width() - kTextMargin - (busy ? 2 * (kButtonWidth + kButtonInset) : 0);
  bar_->setValue(static_cast<int>(fraction * kSteps + 0.5));
  const QString text = show_progress_look(*bar_, status, to_qstring(notes), busy && failures > 0, room);
  const QString tooltip = to_qstring(bar_tooltip(to_utf8(text), ended_));
  if (bar_->toolTip() != tooltip) bar_->setToolTip(tooltip);
  emit shown({busy, status.state, fraction, failures > 0});
}

}  // namespace quorvane
