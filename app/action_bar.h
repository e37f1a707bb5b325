#pragma once

#include <QObject>
#include <QTimer>

#include <map>

#include "actions/widget_ops.h"

class QProgressBar;

namespace quorvane {

// What `Progressbar1` shows of the actions that run. It follows the newest
// one; when that one ends while others still run, it goes back to the newest
// of those, so an end ("下载完成", a failure) stands only once nothing runs.
//
// The bar is always painted. A start or an end reaches it at once; a step,
// a count or a wait at once too, or, when they come faster, the newest of
// them at the next tenth of a second.
class ActionBar : public QObject {
 public:
  explicit ActionBar(QProgressBar* bar);

  // A new action starts and the bar shows it; returns its number.
  int begin();
  // An action's fill: `done` of `total` (nothing done when total is 0).
  void progress(int action, double done, double total);
  // An action's text; a done or failed one ends the action.
  void status(int action, const ProgressStatus& status);

  int running() const { return static_cast<int>(running_.size()); }

 private:
  struct Shown {
    double fraction = 0;
    ProgressStatus status;
  };

  void refresh(bool at_once = false);
  void apply();

  QProgressBar* bar_;
  std::map<int, Shown> running_;
  int newest_ = 0;
  int shown_ = 0;
  Shown ended_;  // the last action's end, shown once nothing runs
  QTimer pace_;
  bool pending_ = false;
};

}  // namespace quorvane
