#pragma once

#include <QTreeWidget>

namespace quorvane {

// The album results table. A double click with the left button anywhere on
// it (a row, a heading, the empty area below the rows) is reported, and a
// press below the rows leaves the selection as it was, so a double click
// there lists the album that was already selected.
class ResultsTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit ResultsTree(QWidget* parent);

 signals:
  void doubleClickedAnywhere();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvane
