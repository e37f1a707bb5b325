#pragma once

#include <QListWidget>

namespace quorvane {

class HeldLayout;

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
  HeldLayout* held_ = nullptr;
};

}  // namespace quorvane
