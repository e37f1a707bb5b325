#include "app/track_list.h"

namespace quorvane {

TrackList::TrackList(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  frame_.setSingleShot(true);
  frame_.setInterval(16);
  connect(&frame_, &QTimer::timeout, this, &TrackList::end_frame);
}

void TrackList::append(const QString& text) {
  if (!frame_.isActive()) {
    setUpdatesEnabled(false);
    frame_.start();
  }
  addItem(text);
}

void TrackList::doItemsLayout() {
  if (frame_.isActive()) {
    layout_pending_ = true;
    return;
  }
  QListWidget::doItemsLayout();
}

void TrackList::end_frame() {
  if (layout_pending_) {
    layout_pending_ = false;
    QListWidget::doItemsLayout();
  }
  setUpdatesEnabled(true);
}

}  // namespace quorvane
