#include "app/results_tree.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace quorvane {
namespace {

bool is_left_double_click(const QEvent* event) {
  return event->type() == QEvent::MouseButtonDblClick &&
         static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

ResultsTree::ResultsTree(QWidget* parent) : QTreeWidget(parent) {
  header()->viewport()->installEventFilter(this);
}

void ResultsTree::mousePressEvent(QMouseEvent* event) {
  if (!indexAt(event->position().toPoint()).isValid()) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void ResultsTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit doubleClickedAnywhere();
  }
}

bool ResultsTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport() && is_left_double_click(event)) {
    emit doubleClickedAnywhere();
  }
  return QTreeWidget::eventFilter(watched, event);
}

}  // namespace quorvane
