#include "app/bar/progress_look.h"

#include <QFontMetrics>
#include <QProgressBar>

#include "app/bar/bar_accessibility.h"
#include "app/bar/bar_text.h"
#include "app/common/utf8_qstring.h"

namespace quorvane {
namespace {

// Style sheets rather than a palette: the native Windows styles paint the
// bar from the system theme and ignore palette colours. The running look is
// flat like the others, so the bar looks the same in every state and on
// every system; it is also cheap to paint in every frame, where the Linux
// style's striped bar cost about 1 ms of the UI thread and wake-ups of Qt's
// painting threads for each paint.
const QString kRunningLook = QStringLiteral(
    "QProgressBar { border: 1px solid #5b8fc7; border-radius: 2px; background: #f4f7fb;"
    " color: #15365c; text-align: center; }"
    "QProgressBar::chunk { background: #a9cdf2; }");
const QString kFailedLook = QStringLiteral(
    "QProgressBar { border: 1px solid #b3261e; border-radius: 2px; background: #f6c6c2;"
    " color: #7f1d1d; font-weight: bold; text-align: center; }"
    "QProgressBar::chunk { background: #e88e87; }");
const QString kWaitingLook = QStringLiteral(
    "QProgressBar { border: 1px solid #b26a00; border-radius: 2px; background: #fff4e0;"
    " color: #6b4000; text-align: center; }"
    "QProgressBar::chunk { background: #ffd58f; }");
// Neither the failure's red nor the running blue: the user ended it.
const QString kStoppedLook = QStringLiteral(
    "QProgressBar { border: 1px solid #8a8a8a; border-radius: 2px; background: #ededed;"
    " color: #3a3a3a; text-align: center; }"
    "QProgressBar::chunk { background: #c9c9c9; }");
// Still running, but an action beside it failed: a red edge and red words.
const QString kFailureBesideEdge =
    QStringLiteral("QProgressBar { border: 2px solid #b3261e; color: #8f1d17; font-weight: bold; }");

}  // namespace

QString progress_look_sheet(ProgressState state, bool failure_beside) {
  switch (state) {
    case ProgressState::failed:
      return kFailedLook;
    case ProgressState::stopped:
      return kStoppedLook;
    case ProgressState::waiting:
      return failure_beside ? kWaitingLook + kFailureBesideEdge : kWaitingLook;
    default:
      return failure_beside ? kRunningLook + kFailureBesideEdge : kRunningLook;
  }
}

QString show_progress_look(QProgressBar& bar, const ProgressStatus& status, const QString& notes, bool failure_beside,
                           int text_room) {
  const QString look = progress_look_sheet(status.state, failure_beside);
  if (bar.styleSheet() != look) {
    bar.setStyleSheet(look);  // first: the failure look's bold text is wider
  }
  bar.setProperty("progressState", static_cast<int>(status.state));
  BarText parts{to_qstring(status.text), {}, notes};
  for (const std::string& extra : status.extras) parts.extras.push_back(to_qstring(extra));
  const QString text = whole_text(parts);
  if (text.isEmpty()) {
    bar.setFormat(QStringLiteral("%p%"));
  } else {
    const QFontMetrics metrics = bar.fontMetrics();
    const QString shown = fitted_text(
        parts, text_room, [&](const QString& candidate) { return metrics.horizontalAdvance(candidate); },
        [&](const QString& candidate, int room) { return metrics.elidedText(candidate, Qt::ElideRight, room); });
    // The bar reads "%p", "%v" and "%m" in its format as numbers.
    bar.setFormat(QString(shown).replace(QLatin1Char('%'), QChar(0xFF05)));
  }
  publish_bar_text(bar, text);
  return text;
}

}  // namespace quorvane
