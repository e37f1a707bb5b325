#pragma once

#include <QTreeWidget>

namespace quorvane {

class HeldLayout;

// The album results table. A double click with the left button anywhere on
// it (a row, a heading, the empty area below the rows) is reported, and a
// press below the rows leaves the selection as it was, so a double click
// there lists the album that was already selected. The columns keep the
// widths the window gives them.
//
// Rows arrive one hand-off each, thousands of them, and the table re-lays
// out every row after each change: layout and painting are held back to one
// frame while rows arrive, and to a tenth of a second while they arrive
// below the visible ones (only the scroll bar then changes, but every
// layout repaints all visible rows).
class ResultsTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit ResultsTree(QWidget* parent);

  void append_row(const QString& title, const QString& id);
  QModelIndex indexAt(const QPoint& point) const override;
  QRect visualRect(const QModelIndex& index) const override;

 signals:
  void doubleClickedAnywhere();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void doItemsLayout() override;
  bool viewportEvent(QEvent* event) override;

 private:
  HeldLayout* held_ = nullptr;
};

}  // namespace quorvane
