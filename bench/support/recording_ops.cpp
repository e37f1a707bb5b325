/*
 * Stands in for the window in memory. Reads of the entries and of the track selection return what
 * the caller preset, appended lines, rows and tracks collect in vectors, and the clear calls empty
 * only their own vector.
 */
#include "bench/support/recording_ops.h"

namespace quorvane::bench {

void RecordingOps::append_log(const std::string& line) { log.push_back(line); }
std::string RecordingOps::entry1_text() { return entry1; }
std::string RecordingOps::entry2_text() { return entry2; }
std::string RecordingOps::entry3_text() { return entry3; }
void RecordingOps::clear_list() { rows.clear(); }
void RecordingOps::append_row(const ResultRow& row) { rows.push_back(row); }
// No row is ever selected here, whatever rows holds.
std::vector<ResultRow> RecordingOps::selected_rows() { return {}; }
void RecordingOps::clear_tracks() { tracks.clear(); }
void RecordingOps::append_track(const TrackEntry& track) { tracks.push_back(track); }
std::vector<SelectedTrack> RecordingOps::selected_tracks() { return selection; }
// The amounts are dropped; only the number of calls is kept.
void RecordingOps::set_progress(double, double) { ++progress_updates; }
void RecordingOps::set_status(const ProgressStatus& status) {
  ++status_updates;
  last_status = status;
}

}  // namespace quorvane::bench
