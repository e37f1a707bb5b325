#include "app/window/results_tree.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <chrono>

#include "app/window/held_layout.h"

namespace quorvane {
namespace {

// A repaint of the visible rows takes about a millisecond, and over the
// bench's network profile (20 ms a request) a page of rows comes every 23 ms,
// each starting a frame: with rows arriving unseen below, the 200-page search
// took 0.30 s of the UI thread with this frame against 0.70 s with frames of
// 16 ms (the program's CPU 0.52 s against 0.93 s; medians of 3 runs in turn).
constexpr std::chrono::milliseconds kUnseenRowsFrame(100);

bool is_left_double_click(const QEvent* event) {
  return event->type() == QEvent::MouseButtonDblClick &&
         static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

void ResultsTree::append_row(const QString& title, const QString& id) {
  held_->before_append();
  auto* item = new QTreeWidgetItem(QStringList{title, id});
  item->setTextAlignment(0, Qt::AlignCenter);
  item->setTextAlignment(1, Qt::AlignCenter);
  addTopLevelItem(item);
}

ResultsTree::ResultsTree(QWidget* parent) : QTreeWidget(parent) {
  // The column widths are part of the fixed layout: with no scroll bars, a
  // wider "TITTLE" would push "ID" out of reach, so neither a drag nor a
  // double click on a divider resizes a column.
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->viewport()->installEventFilter(this);
  held_ = new HeldLayout(
      this, [this] { QTreeWidget::doItemsLayout(); }, kUnseenRowsFrame);
}

bool ResultsTree::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
      held_->user_acts();
      break;
    default:
      break;
  }
  return QTreeWidget::viewportEvent(event);
}

void ResultsTree::doItemsLayout() {
  if (held_ && held_->defer_layout()) {
    return;
  }
  QTreeWidget::doItemsLayout();
}

QModelIndex ResultsTree::indexAt(const QPoint& point) const {
  const HeldLayout::Exact exact(*held_);
  return QTreeWidget::indexAt(point);
}

QRect ResultsTree::visualRect(const QModelIndex& index) const {
  const HeldLayout::Exact exact(*held_);
  return QTreeWidget::visualRect(index);
}

void ResultsTree::keyPressEvent(QKeyEvent* event) {
  held_->user_acts();
  const HeldLayout::Exact exact(*held_);
  QTreeWidget::keyPressEvent(event);
}

void ResultsTree::mousePressEvent(QMouseEvent* event) {
  const HeldLayout::Exact exact(*held_);
  if (!indexAt(event->position().toPoint()).isValid()) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void ResultsTree::mouseDoubleClickEvent(QMouseEvent* event) {
  {
    const HeldLayout::Exact exact(*held_);
    QTreeWidget::mouseDoubleClickEvent(event);
  }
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
