#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvane {

struct ResultRow {
  std::string title;
  std::string id;
};

struct TrackEntry {
  std::string title;
  std::string url;
};

struct SelectedTrack {
  std::size_t index = 0;
  std::string title;
  std::string url;
};

// What the progress bar says about an action; `stopped` is the window's
// own, for an action the user stopped.
enum class ProgressState { running, waiting, done, failed, stopped };
struct ProgressStatus {
  ProgressState state = ProgressState::running;
  std::string text;
  // Only refines the step's text before (bytes of the same track, a retry
  // of it): a stop names the step, not this.
  bool detail = false;
  // Shown after the text while the bar has room for them, each with the
  // blanks that set it off; the last is the first to go (a download's bytes,
  // speed, time left).
  std::vector<std::string> extras{};
};

// The widget operations an action may ask for. Each call is one step on the
// UI thread and returns once it has been carried out; after the window has
// closed every call throws. All text is UTF-8.
class WidgetOps {
 public:
  virtual ~WidgetOps() = default;

  // Appends the whole line (it carries its own "> " and line feed) and
  // scrolls the log pane to its end.
  virtual void append_log(const std::string& line) = 0;
  virtual std::string entry1_text() = 0;
  virtual std::string entry2_text() = 0;
  virtual std::string entry3_text() = 0;

  // Results table.
  virtual void clear_list() = 0;
  virtual void append_row(const ResultRow& row) = 0;
  virtual std::vector<ResultRow> selected_rows() = 0;

  // Both track lists, each call as one operation so they stay aligned.
  virtual void clear_tracks() = 0;
  virtual void append_track(const TrackEntry& track) = 0;
  virtual std::vector<SelectedTrack> selected_tracks() = 0;

  // Progress of this action. Neither waits: the window shows the newest
  // fill and status, a few times a second.
  virtual void set_progress(double done, double total) = 0;
  // The bar's text and look for this action.
  virtual void set_status(const ProgressStatus& status) = 0;

  // How a stop meets the work. Where nothing can stop the action, neither
  // has anything to decide.
  //
  // The action is about to put in place what its next log line tells of (a
  // track's file): throws when the user has stopped it; otherwise that line
  // reaches the pane even if a stop comes meanwhile, which then takes effect
  // at the step after it. Only the close still fails the line.
  virtual void begin_commit() {}
  // The action has nothing left that a stop could cut: throws when the user
  // has stopped it; otherwise a stop clicked from now on no longer counts,
  // and the bar shows how the action ends.
  virtual void reach_end() {}
};

}  // namespace quorvane
