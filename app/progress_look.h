#pragma once

#include "actions/widget_ops.h"

#include <QString>

class QProgressBar;

namespace quorvane {

// Puts a status on the bar: its text, and a look that sets a wait or a
// failure apart at a glance. An empty status is the plain percentage.
void show_progress_look(QProgressBar& bar, const ProgressStatus& status);

// The style sheet the bar wears in `state`.
QString progress_look_sheet(ProgressState state);

}  // namespace quorvane
