#pragma once

#include "actions/widget_ops.h"

#include <QString>

class QProgressBar;

namespace quorvane {

// Puts a status on the bar: its text with its extras and the `notes` on
// other actions, fitted to `text_room` pixels (bar_text.h), and a look that
// sets a wait, a failure or a stop apart at a glance; with `failure_beside`,
// a running look that says something else failed. An empty status is the
// plain percentage. Screen readers get the whole text; so does the caller.
QString show_progress_look(QProgressBar& bar, const ProgressStatus& status, const QString& notes, bool failure_beside,
                           int text_room);

// The style sheet the bar wears in `state`.
QString progress_look_sheet(ProgressState state, bool failure_beside = false);

}  // namespace quorvane
