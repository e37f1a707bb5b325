#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "actions/widget_ops.h"

namespace quorvane::bench {

// The widget operations without a window: the entries are preset, and what
// an action appends is kept, so a benchmark can check it did the whole job.
struct RecordingOps : WidgetOps {
  std::string entry1;
  std::string entry2;
  std::string entry3;
  std::vector<SelectedTrack> selection;

  std::vector<std::string> log;
  std::vector<ResultRow> rows;
  std::vector<TrackEntry> tracks;
  std::size_t progress_updates = 0;
  // The bar's texts: how many, and the last one.
  std::size_t status_updates = 0;
  ProgressStatus last_status;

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
};

}  // namespace quorvane::bench
