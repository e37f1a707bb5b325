#include "app/track_list.h"

#include <QEvent>
#include <QScrollBar>

#include <chrono>

#include "app/paint_coalescer.h"

namespace quorvane {
namespace {

// Over a real network a page of entries comes every 20-25 ms, each starting
// a frame that lays out and repaints the visible entries although only the
// unseen end of the list changed: with this frame the 500-page album walk
// took 0.81 s of the UI thread against 1.52 s with frames of 16 ms.
constexpr std::chrono::milliseconds kUnseenEntriesFrame(100);

}  // namespace

TrackList::TrackList(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  paint_ = new PaintCoalescer(this, [this] {
    run_pending_layout();
    const int entries = count();
    last_entry_unseen_ =
        entries > 0 && QListWidget::visualRect(model()->index(entries - 1, 0)).top() >= viewport()->height();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { user_acts(); });
}

void TrackList::append(const QString& text) {
  // A cleared list shows its first entries at once.
  if (last_entry_unseen_ && count() > 0) {
    paint_->hold(kUnseenEntriesFrame);
  } else {
    paint_->hold();
  }
  addItem(text);
}

void TrackList::user_acts() {
  last_entry_unseen_ = false;
  paint_->hurry();
}

void TrackList::run_pending_layout() {
  if (layout_pending_) {
    layout_pending_ = false;
    QListWidget::doItemsLayout();
  }
}

// Lays the list out at once, held back or not, for as long as it lives:
// where the user points, scrolls or moves includes every entry that has arrived.
class TrackList::ExactLayout {
 public:
  explicit ExactLayout(TrackList& list) : list_(list) {
    ++list_.exact_layout_;
    list_.run_pending_layout();
  }
  ~ExactLayout() { --list_.exact_layout_; }
  ExactLayout(const ExactLayout&) = delete;
  ExactLayout& operator=(const ExactLayout&) = delete;

 private:
  TrackList& list_;
};

void TrackList::doItemsLayout() {
  if (exact_layout_ == 0 && paint_ && paint_->holding()) {
    layout_pending_ = true;
    return;
  }
  layout_pending_ = false;
  QListWidget::doItemsLayout();
}

bool TrackList::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
      user_acts();
      const ExactLayout exact(*this);
      return QListWidget::viewportEvent(event);
    }
    case QEvent::MouseMove:
    case QEvent::HoverMove:
      user_acts();
      break;
    default:
      break;
  }
  return QListWidget::viewportEvent(event);
}

void TrackList::keyPressEvent(QKeyEvent* event) {
  user_acts();
  const ExactLayout exact(*this);
  QListWidget::keyPressEvent(event);
}

}  // namespace quorvane
