#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "actions/widget_ops.h"
#include "app/ui_handoff.h"

namespace quorvane {

class MainWindow;

// One worker's widget operations: each is handed to the UI thread and
// waited for, but the progress bar's updates, which are posted.
class WindowOps : public WidgetOps {
 public:
  WindowOps(UiHandoff& handoff, MainWindow& window, int action);

  void append_log(const std::string& line) override;
  std::string entry1_text() override;
  std::string entry2_text() override;
  std::string entry3_text() override;
  void clear_list() override;
  void append_row(const ResultRow& row, bool more_follow) override;
  std::vector<ResultRow> selected_rows() override;
  void clear_tracks() override;
  void append_track(const TrackEntry& track, bool more_follow) override;
  std::vector<SelectedTrack> selected_tracks() override;
  void set_progress(double done, double total) override;
  void set_status(const ProgressStatus& status) override;

 private:
  void post_progress(double done, double total);

  UiHandoff& handoff_;
  MainWindow& window_;
  int action_;
  std::chrono::steady_clock::time_point last_progress_{};
  std::chrono::steady_clock::time_point last_detail_{};
  // Whether looking for results pays within the page being appended.
  bool burst_spin_pays_ = true;
  // The newest value dropped for coming too soon after the one before.
  std::optional<std::pair<double, double>> held_progress_;
  std::shared_ptr<LatestSlot> progress_ = std::make_shared<LatestSlot>();
  std::shared_ptr<LatestSlot> status_ = std::make_shared<LatestSlot>();
};

}  // namespace quorvane
