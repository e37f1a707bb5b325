#pragma once

#include <exception>
#include <memory>
#include <stop_token>
#include <utility>

#include "actions/widget_ops.h"
#include "app/bar/bar_mailbox.h"
#include "app/workers/ui_handoff.h"

namespace quorvane {

class MainWindow;

// One worker's widget operations: each is handed to the UI thread and
// waited for, but what the bar shows, which goes into the action's mailbox.
class WindowOps : public WidgetOps {
 public:
  // UI thread: `action` is the bar's number for it (MainWindow::begin_action).
  WindowOps(UiHandoff& handoff, MainWindow& window, int action);

  // The worker's own stop: once requested, every hand-off of it fails.
  void stop_with(std::stop_token stop) { stop_ = std::move(stop); }
  // A failure's whole reason, for the bar's tooltip with the failure that follows.
  void note_failure(const std::exception_ptr& failure) noexcept;

  void append_log(const std::string& line) override;
  std::string entry1_text() override;
  std::string entry2_text() override;
  std::string entry3_text() override;
  void clear_list() override;
  void append_row(const ResultRow& row) override;
  std::vector<ResultRow> selected_rows() override;
  void clear_tracks() override;
  void append_track(const TrackEntry& track) override;
  std::vector<SelectedTrack> selected_tracks() override;
  void set_progress(double done, double total) override;
  void set_status(const ProgressStatus& status) override;
  void begin_commit() override;
  void reach_end() override;

 private:
  template <class Operation>
  auto call(Operation operation) {
    return handoff_.call(std::move(operation), stop_);
  }
  void publish();

  UiHandoff& handoff_;
  MainWindow& window_;
  std::shared_ptr<BarMailbox> mailbox_;
  BarSnapshot snapshot_;
  std::stop_token stop_;
  // The next log line tells of what was just put in place: no stop cuts it.
  bool line_commits_ = false;
};

}  // namespace quorvane
