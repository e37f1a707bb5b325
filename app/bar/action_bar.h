#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "actions/widget_ops.h"
#include "app/bar/bar_mailbox.h"
#include "app/bar/bar_summary.h"

class QProgressBar;
class QPushButton;

namespace quorvane {

// What the bar shows, for what follows it outside the window (the taskbar
// button): whether something runs, the state its look tells, its fill, and
// whether a failure is on it.
struct BarShown {
  bool busy = false;
  ProgressState state = ProgressState::running;
  double fraction = 0;
  bool failure = false;
};

// What `Progressbar1` shows of the actions that run. It follows the newest
// one; when that one ends or is stopped while others still run, it goes back
// to the newest of those, and counts the failures meanwhile. Once nothing
// runs it sums up what ended since the user last started an action.
//
// Its "停止" button, at the bar's right end while something runs, stops the
// action the bar shows.
//
// The workers' snapshots are taken at most ten times a second, the newest
// each time; a start, an end and a stop show at once.
class ActionBar : public QObject {
  Q_OBJECT

 public:
  explicit ActionBar(QProgressBar* bar);

  // A new action starts and the bar shows it; returns its number. What
  // ended before is forgotten.
  int begin();
  // Where the worker of `action` puts its snapshots; null once it has ended.
  std::shared_ptr<BarMailbox> mailbox(int action) const;
  // A worker has put a snapshot while the bar was asleep for it.
  void collect();
  // An action's status told on the UI thread itself (a worker that could
  // not be set up).
  void status(int action, const ProgressStatus& status);

  QPushButton* stop_button() const { return stop_; }
  int running() const { return static_cast<int>(running_.size()); }

 signals:
  // The user stopped `action`; the bar has already let it go.
  void stopRequested(int action);
  // The bar has just shown this.
  void shown(const quorvane::BarShown& shown);
  // An action has left the bar: done, failed, or stopped by the user.
  void ended(quorvane::ProgressState how);

 private:
  struct Running {
    BarSnapshot snapshot;
    std::shared_ptr<BarMailbox> mailbox = std::make_shared<BarMailbox>();
  };

  void stop_shown();
  // True when any mailbox held a snapshot.
  bool take_snapshots();
  void absorb(int action, const BarSnapshot& snapshot);
  void end(int action, EndedAction ended);
  void on_pace();
  void refresh(bool at_once);
  void apply();

  QProgressBar* bar_;
  QPushButton* stop_;
  std::map<int, Running> running_;
  int newest_ = 0;
  int shown_ = 0;
  std::vector<EndedAction> ended_;  // since the user last started an action
  QTimer pace_;
  bool pending_ = false;  // a change waits for the next tenth
};

}  // namespace quorvane
