#pragma once

#include <QString>

class QProgressBar;

namespace quorvane {

// Gives the bar's text to screen readers: it becomes the bar's accessible
// description, and a change of it raises the event that makes them speak it.
void publish_bar_text(QProgressBar& bar, const QString& text);

}  // namespace quorvane
