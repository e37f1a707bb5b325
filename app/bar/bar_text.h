#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

// The parts of the bar's text: the step, which is always shown; the extras
// after it, each with the blanks that set it off, the last the first to go
// when the bar lacks room (a download's estimate, then its time left, its
// speed, its bytes); and the notes about other actions, which stay.
struct BarText {
  QString text;
  QStringList extras;
  QString notes;
};

// All of it: what the tooltip and a screen reader get.
QString whole_text(const BarText& parts);

// What fits `room` as `width` measures it: the text and the notes with as
// many of the extras as fit; cut with "…" by `elide` only when the text and
// the notes alone do not fit.
QString fitted_text(const BarText& parts, int room, const std::function<int(const QString&)>& width,
                    const std::function<QString(const QString&, int)>& elide);

}  // namespace quorvane
