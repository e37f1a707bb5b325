#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "actions/widget_ops.h"

namespace quorvane {

// What an action last told the bar: its fill and its status in one value, so
// an end is never overtaken by an older fill.
struct BarSnapshot {
  double done = 0;
  double total = 0;
  ProgressStatus status;
  // The step's own words, without a byte count or a wait: what a stop names.
  std::string step;
  // A failed action's whole reason, libcurl's words included.
  std::string failure;
};

// The newest snapshot of one action, on its way from the worker to the bar.
// A put only replaces what the bar has not taken yet, and wakes the bar only
// when it is not already awake for this action, so a transfer that reports
// every few microseconds wakes the UI thread no more often than the bar
// looks (app/bar/action_bar.cpp).
//
// It also decides, once, whether the action ends by the user's stop or on
// its own: whichever of the two comes first holds.
class BarMailbox {
 public:
  // Worker. True when the bar must be woken to take it.
  bool put(const BarSnapshot& snapshot);
  // UI thread. The snapshot put since the last take; none means the bar is
  // asleep for this action until the next put.
  std::optional<BarSnapshot> take();

  // UI thread: the user's stop. False when the action has reached its end
  // already, which then shows as it comes.
  bool stop();
  // Worker: from here the action ends on its own. False when the user has
  // stopped it already.
  bool reach_end();
  // Worker: the user has stopped the action.
  bool stopped();

 private:
  enum class Ending { undecided, stopped, own };

  std::mutex mutex_;
  std::optional<BarSnapshot> newest_;
  bool awake_ = false;
  Ending ending_ = Ending::undecided;
};

}  // namespace quorvane
