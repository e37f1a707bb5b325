#pragma once

#include <QAbstractItemView>
#include <QObject>

#include <chrono>
#include <functional>

namespace quorvane {

class PaintCoalescer;

// Layout and painting of a list view held back while entries arrive, one
// hand-off each: to one frame, and to `unseen_frame` while they arrive below
// the visible ones (every layout repaints the visible entries, although only
// the scroll bar changed). What the user does on the view ends a longer frame
// within a short one. A child of the view.
class HeldLayout : public QObject {
 public:
  // `layout_now` runs the view's own layout, past its doItemsLayout override.
  HeldLayout(QAbstractItemView* view, std::function<void()> layout_now, std::chrono::milliseconds unseen_frame);

  // Call before an entry is added. A cleared view shows its first entries at once.
  void before_append();
  void user_acts();
  // For the view's doItemsLayout: true when the layout is held back to the
  // frame's end (or to the next Exact). Over the bench's network profile a
  // layout at once, with painting still held, took the UI thread from 0.30 s
  // to 0.42 s in the 200-page search and from 0.71 s to 0.87 s in the
  // 500-page album walk (medians of 3 runs in turn).
  bool defer_layout();

  // Runs the held layout at once, and keeps layouts exact for as long as it
  // lives: where the user points, scrolls or moves, and what a caller asks
  // about, includes every entry that has arrived.
  class Exact {
   public:
    explicit Exact(HeldLayout& held);
    ~Exact();
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;

   private:
    HeldLayout& held_;
  };

 private:
  QAbstractItemView* view_;
  std::function<void()> layout_now_;
  std::chrono::milliseconds unseen_frame_;
  PaintCoalescer* paint_ = nullptr;
  // The last entry lay below the visible ones at the latest frame.
  bool last_entry_unseen_ = false;
  bool layout_pending_ = false;
  int exact_ = 0;
};

}  // namespace quorvane
