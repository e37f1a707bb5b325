#include "app/window/track_list.h"

#include <QEvent>

#include <chrono>

#include "app/window/held_layout.h"

namespace quorvane {
namespace {

// Over the bench's network profile (20 ms a request) a page of entries comes
// every 23 ms, each starting a frame that lays out and repaints the visible
// entries although only the unseen end of the list changed: with this frame
// the 500-page album walk took 0.71 s of the UI thread against 1.59 s with
// frames of 16 ms (the program's CPU 1.19 s against 2.12 s; medians of 3
// runs in turn).
constexpr std::chrono::milliseconds kUnseenEntriesFrame(100);

}  // namespace

TrackList::TrackList(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  held_ = new HeldLayout(
      this, [this] { QListWidget::doItemsLayout(); }, kUnseenEntriesFrame);
}

void TrackList::append(const QString& text) {
  held_->before_append();
  addItem(text);
}

void TrackList::doItemsLayout() {
  if (held_ && held_->defer_layout()) {
    return;
  }
  QListWidget::doItemsLayout();
}

bool TrackList::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
      held_->user_acts();
      const HeldLayout::Exact exact(*held_);
      return QListWidget::viewportEvent(event);
    }
    case QEvent::MouseMove:
    case QEvent::HoverMove:
      held_->user_acts();
      break;
    default:
      break;
  }
  return QListWidget::viewportEvent(event);
}

void TrackList::keyPressEvent(QKeyEvent* event) {
  held_->user_acts();
  const HeldLayout::Exact exact(*held_);
  QListWidget::keyPressEvent(event);
}

}  // namespace quorvane
