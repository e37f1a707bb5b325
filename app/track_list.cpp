#include "app/track_list.h"

#include "app/paint_coalescer.h"

namespace quorvane {

TrackList::TrackList(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  paint_ = new PaintCoalescer(this, [this] {
    if (layout_pending_) {
      layout_pending_ = false;
      QListWidget::doItemsLayout();
    }
  });
}

void TrackList::append(const QString& text) {
  paint_->hold();
  addItem(text);
}

void TrackList::doItemsLayout() {
  if (paint_ && paint_->holding()) {
    layout_pending_ = true;
    return;
  }
  QListWidget::doItemsLayout();
}

}  // namespace quorvane
