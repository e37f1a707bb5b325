#include "app/bar_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cstddef>

namespace quorvane {

// What the bar says aloud, as a screen reader meets it: a notification
// inside the bar, shown anew with each thing worth saying. Screen readers
// speak a notification that appears wherever the focus is; of the bar itself
// they speak only a percentage now and then (Orca: on a value change, at
// most every 10 s) and ignore a new description while the focus is
// elsewhere, which it always is, as the bar takes no focus.
class BarNotice : public QWidget {
  Q_OBJECT

 public:
  explicit BarNotice(QProgressBar* bar) : QWidget(bar) {
    setObjectName(QStringLiteral("barNotice"));
    setGeometry(0, 0, 0, 0);
    hide();
  }
};

// Decides what is worth saying and says it through a few notices in turn.
// The reader asks a notice for its text only once it gets to the event, and
// a wait that fails at once comes with a retry and a failure close behind it:
// each keeps its text until its turn comes again.
class BarVoice : public QObject {
  Q_OBJECT

 public:
  explicit BarVoice(QProgressBar* bar) : QObject(bar), bar_(bar) {
    setObjectName(QStringLiteral("barVoice"));
    for (BarNotice*& notice : notices_) notice = new BarNotice(bar);
  }

  // Looks at the bar once the current change is complete: its look's state
  // is set after its text.
  void bar_changed() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      speak_if_news();
    });
  }

 private:
  // News is a change of the bar's state (running, waiting, done, failed...)
  // or of the action its text names first; a page or a track further on is
  // not, or a long search would speak without pause.
  void speak_if_news() {
    const QString text = bar_->accessibleDescription();
    const QString about = bar_->property("progressState").toString() + QLatin1Char('|') +
                          text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (about == spoken_about_) return;
    spoken_about_ = about;
    if (text.isEmpty()) return;  // the plain percentage says nothing new
    notices_[next_]->hide();
    next_ = (next_ + 1) % notices_.size();
    BarNotice* notice = notices_[next_];
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();  // its "showing" change is what gets it spoken
  }

  QProgressBar* bar_;
  std::array<BarNotice*, 3> notices_{};
  std::size_t next_ = 0;
  QString spoken_about_;
  bool pending_ = false;
};

namespace {

QAccessibleInterface* notice_accessible(const QString&, QObject* object) {
  if (auto* notice = qobject_cast<BarNotice*>(object)) {
    return new QAccessibleWidget(notice, QAccessible::Notification);
  }
  return nullptr;
}

}  // namespace

void publish_bar_text(QProgressBar& bar, const QString& text) {
  if (bar.accessibleDescription() != text) {
    bar.setAccessibleDescription(text);  // raises the description's change itself
  }
  auto* voice = bar.findChild<BarVoice*>(QStringLiteral("barVoice"), Qt::FindDirectChildrenOnly);
  if (voice == nullptr) {
    QAccessible::installFactory(notice_accessible);  // once: Qt keeps each factory only once
    voice = new BarVoice(&bar);
  }
  voice->bar_changed();
}

}  // namespace quorvane

#include "bar_accessibility.moc"
