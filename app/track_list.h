#pragma once

#include <QListWidget>

namespace quorvane {

class PaintCoalescer;

// A track list that takes thousands of appends, one hand-off each, without
// slowing down: the list re-lays out all of its entries after every change,
// so layout, like painting, is held back to one frame while entries arrive,
// and to a tenth of a second while they arrive below the visible ones.
class TrackList : public QListWidget {
 public:
  explicit TrackList(QWidget* parent);

  void append(const QString& text);

 protected:
  void doItemsLayout() override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class ExactLayout;

  // What the user does on the list shows within a frame, entries arriving or not.
  void user_acts();
  void run_pending_layout();

  PaintCoalescer* paint_ = nullptr;
  // The last entry lay below the visible ones at the latest frame.
  bool last_entry_unseen_ = false;
  bool layout_pending_ = false;
  int exact_layout_ = 0;
};

}  // namespace quorvane
