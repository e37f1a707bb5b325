#include "app/bar/bar_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <deque>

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
  BarNotice(QProgressBar* bar, const QString& text) : QWidget(bar) {
    setObjectName(QStringLiteral("barNotice"));
    setGeometry(0, 0, 0, 0);
    setAccessibleName(text);
  }
};

// Decides what is worth saying and says it, each time through a notice of
// its own. A screen reader asks a notice for its text only once it gets to
// the event, which may be seconds later (Orca here ran 3 s behind while the
// window was busy): a notice used again would by then say something newer.
class BarVoice : public QObject {
  Q_OBJECT

 public:
  explicit BarVoice(QProgressBar* bar) : QObject(bar), bar_(bar) { setObjectName(QStringLiteral("barVoice")); }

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
  // Enough for a reader far behind; older notices go.
  static constexpr std::size_t kKept = 8;

  // News is a change of the bar's state (running, waiting, done, failed...),
  // of the action its text names first, or of its notes in brackets (that
  // others run, or failed); a page or a track further on is not, or a long
  // search would speak without pause.
  void speak_if_news() {
    const QString text = bar_->accessibleDescription();
    QString about = bar_->property("progressState").toString() + QLatin1Char('|') +
                    text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    for (const QRegularExpressionMatch& note : QRegularExpression(QStringLiteral("（[^）]*）")).globalMatch(text)) {
      about += note.captured();
    }
    if (about == spoken_about_) return;
    spoken_about_ = about;
    if (text.isEmpty()) return;  // the plain percentage says nothing new
    if (!notices_.empty()) notices_.back()->hide();
    notices_.push_back(new BarNotice(bar_, text));  // the bar owns it
    if (notices_.size() > kKept) {
      notices_.front()->deleteLater();
      notices_.pop_front();
    }
    notices_.back()->show();  // its "showing" change is what gets it spoken
  }

  QProgressBar* bar_;
  std::deque<BarNotice*> notices_;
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
  if (!QAccessible::isActive()) return;  // no screen reader listens
  auto* voice = bar.findChild<BarVoice*>(QStringLiteral("barVoice"), Qt::FindDirectChildrenOnly);
  if (voice == nullptr) {
    QAccessible::installFactory(notice_accessible);  // once: Qt keeps each factory only once
    voice = new BarVoice(&bar);
  }
  voice->bar_changed();
}

}  // namespace quorvane

#include "bar_accessibility.moc"
