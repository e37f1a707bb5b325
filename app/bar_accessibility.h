#pragma once

#include <QString>

class QProgressBar;

namespace quorvane {

// Gives the bar's text to screen readers: it becomes the bar's accessible
// description, and when the bar's state or the action it names changes
// (a start, a wait, a failure, an end), the text is spoken as a notification.
void publish_bar_text(QProgressBar& bar, const QString& text);

}  // namespace quorvane
