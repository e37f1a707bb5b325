/*
 * Batches a view's layouts and repaints into timed frames. An append starts a frame, layouts asked
 * for meanwhile are only noted, and the frame's end or an Exact runs the one owed. The frame's end
 * also measures where the last entry lies, which picks the next frame's length.
 */
#include "app/window/held_layout.h"

#include <QScrollBar>

#include <utility>

#include "app/window/paint_coalescer.h"

namespace quorvane {

HeldLayout::HeldLayout(QAbstractItemView* view, std::function<void()> layout_now,
                       std::chrono::milliseconds unseen_frame)
    : QObject(view), view_(view), layout_now_(std::move(layout_now)), unseen_frame_(unseen_frame) {
  paint_ = new PaintCoalescer(view, [this] {
    const Exact exact(*this);
    const int entries = view_->model()->rowCount();
    last_entry_unseen_ =
        entries > 0 && view_->visualRect(view_->model()->index(entries - 1, 0)).top() >= view_->viewport()->height();
  });
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { user_acts(); });
}

void HeldLayout::before_append() {
  // The flag outlives a clear, so the row count is asked too.
  if (last_entry_unseen_ && view_->model()->rowCount() > 0) {
    paint_->hold(unseen_frame_);
  } else {
    paint_->hold();
  }
}

void HeldLayout::user_acts() {
  last_entry_unseen_ = false;
  paint_->hurry();
}

bool HeldLayout::defer_layout() {
  if (exact_ == 0 && paint_->holding()) {
    layout_pending_ = true;
    return true;
  }
  layout_pending_ = false;
  return false;
}

HeldLayout::Exact::Exact(HeldLayout& held) : held_(held) {
  ++held_.exact_;
  if (held_.layout_pending_) {
    // Cleared first, so an Exact made during the layout does not start it again.
    held_.layout_pending_ = false;
    held_.layout_now_();
  }
}

// A count, not a flag: Exacts nest, as when a mouse press calls indexAt.
HeldLayout::Exact::~Exact() { --held_.exact_; }

}  // namespace quorvane
