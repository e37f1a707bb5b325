#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "actions/download_pace.h"
#include "actions/widget_ops.h"
#include "platform/retrying_get.h"

namespace quorvane {

// The bar's account of one action: the step under way, a wait before a
// retry, and how the action ended, which names the step it ended at; of a
// download also each track's bytes, the speed and the time left.
class ProgressReport {
 public:
  // A track's bytes are told at most this often, as often as the bar looks
  // (app/bar/action_bar.cpp), not with every block that arrives.
  static constexpr auto kPace = std::chrono::milliseconds(100);

  explicit ProgressReport(WidgetOps& ui) : ui_(ui) {}

  void step(std::string text);
  // A step that starts with `done` of `total` on the fill: a wait for a
  // retry puts the fill back there, as nothing of the step is done yet.
  void step(std::string text, double done, double total);
  void detail(std::string text);
  // Track `task` of `tasks` (from 1) begins; with the selection's estimate
  // once a track is done.
  void track_step(std::size_t task, std::size_t tasks);
  // Its bytes so far (`length` < 0: not known) with the fill, the speed and
  // the time left, at the bar's pace; the last bytes of a body always.
  void transfer(std::int64_t received, std::int64_t length);
  // The track is in its folder and logged.
  void track_done();
  void retry(const RetryNotice& notice);
  void done(std::string text);
  // Never throws: it runs while a failure is on its way out of the worker,
  // possibly after the window has closed.
  void failed(const std::exception_ptr& failure) noexcept;

 private:
  WidgetOps& ui_;
  std::string step_;
  std::optional<std::pair<double, double>> fill_;
  DownloadPace pace_;
  std::size_t task_ = 0;
  std::size_t tasks_ = 0;
  std::optional<DownloadPace::Clock::time_point> told_;  // the track's bytes last told
};

}  // namespace quorvane
