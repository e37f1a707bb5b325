#pragma once

#include <QString>

class QProgressBar;

namespace quorvane {

// Gives the bar's text to screen readers: it becomes the bar's accessible
// description, and when the bar's state, the action it names or its notes
// in brackets change (a start, a wait, a failure, an end, another action),
// the text is spoken as a notification. Reads the state from the bar's
// "progressState" property, which the look sets.
void publish_bar_text(QProgressBar& bar, const QString& text);

}  // namespace quorvane
