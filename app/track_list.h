#pragma once

#include <QListWidget>
#include <QTimer>

namespace quorvane {

// A track list that takes thousands of appends, one hand-off each, without
// slowing down: the list re-lays out all of its entries after every change,
// so layout and painting are held back to one frame (16 ms) while entries
// arrive.
class TrackList : public QListWidget {
 public:
  explicit TrackList(QWidget* parent);

  void append(const QString& text);

 protected:
  void doItemsLayout() override;

 private:
  void end_frame();

  QTimer frame_;
  bool layout_pending_ = false;
};

}  // namespace quorvane
