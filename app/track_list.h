#pragma once

#include <QListWidget>

namespace quorvane {

class PaintCoalescer;

// A track list that takes thousands of appends, one hand-off each, without
// slowing down: the list re-lays out all of its entries after every change,
// so layout, like painting, is held back to one frame while entries arrive.
class TrackList : public QListWidget {
 public:
  explicit TrackList(QWidget* parent);

  void append(const QString& text);

 protected:
  void doItemsLayout() override;

 private:
  PaintCoalescer* paint_ = nullptr;
  bool layout_pending_ = false;
};

}  // namespace quorvane
