#include "app/results_tree.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <chrono>

#include "app/paint_coalescer.h"

namespace quorvane {
namespace {

// A repaint of the visible rows takes about a millisecond, and over a real
// network a page of rows comes every 20-25 ms, each starting a frame: with
// rows arriving unseen below, the 200-page search took 0.44 s of the UI
// thread with this frame against 0.78 s with frames of 16 ms.
constexpr std::chrono::milliseconds kUnseenRowsFrame(100);

bool is_left_double_click(const QEvent* event) {
  return event->type() == QEvent::MouseButtonDblClick &&
         static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

void ResultsTree::append_row(const QString& title, const QString& id) {
  // A cleared table shows its first rows at once.
  if (last_row_unseen_ && topLevelItemCount() > 0) {
    paint_->hold(kUnseenRowsFrame);
  } else {
    paint_->hold();
  }
  auto* item = new QTreeWidgetItem(QStringList{title, id});
  item->setTextAlignment(0, Qt::AlignCenter);
  item->setTextAlignment(1, Qt::AlignCenter);
  addTopLevelItem(item);
}

// Runs the layout held back for this frame, and any that Qt has pending,
// for as long as it lives: what the user points at and what a caller asks
// about must include every row that has arrived.
class ResultsTree::ExactLayout {
 public:
  explicit ExactLayout(const ResultsTree& tree) : tree_(const_cast<ResultsTree&>(tree)) {
    ++tree_.exact_layout_;
    if (tree_.layout_pending_) {
      tree_.layout_pending_ = false;
      tree_.QTreeWidget::doItemsLayout();
    }
  }
  ~ExactLayout() { --tree_.exact_layout_; }
  ExactLayout(const ExactLayout&) = delete;
  ExactLayout& operator=(const ExactLayout&) = delete;

 private:
  ResultsTree& tree_;
};

ResultsTree::ResultsTree(QWidget* parent) : QTreeWidget(parent) {
  // The column widths are part of the fixed layout: with no scroll bars, a
  // wider "TITTLE" would push "ID" out of reach, so neither a drag nor a
  // double click on a divider resizes a column.
  header()->setSectionResizeMode(QHeaderView::Fixed);
  header()->viewport()->installEventFilter(this);
  paint_ = new PaintCoalescer(this, [this] {
    const ExactLayout exact(*this);
    const int rows = topLevelItemCount();
    last_row_unseen_ =
        rows > 0 && QTreeWidget::visualRect(model()->index(rows - 1, 0)).top() >= viewport()->height();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { user_acts(); });
}

void ResultsTree::user_acts() {
  last_row_unseen_ = false;
  paint_->hurry();
}

bool ResultsTree::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
      user_acts();
      break;
    default:
      break;
  }
  return QTreeWidget::viewportEvent(event);
}

void ResultsTree::doItemsLayout() {
  if (exact_layout_ == 0 && paint_ && paint_->holding()) {
    layout_pending_ = true;
    return;
  }
  layout_pending_ = false;
  QTreeWidget::doItemsLayout();
}

QModelIndex ResultsTree::indexAt(const QPoint& point) const {
  const ExactLayout exact(*this);
  return QTreeWidget::indexAt(point);
}

QRect ResultsTree::visualRect(const QModelIndex& index) const {
  const ExactLayout exact(*this);
  return QTreeWidget::visualRect(index);
}

void ResultsTree::keyPressEvent(QKeyEvent* event) {
  user_acts();
  const ExactLayout exact(*this);
  QTreeWidget::keyPressEvent(event);
}

void ResultsTree::mousePressEvent(QMouseEvent* event) {
  const ExactLayout exact(*this);
  if (!indexAt(event->position().toPoint()).isValid()) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void ResultsTree::mouseDoubleClickEvent(QMouseEvent* event) {
  {
    const ExactLayout exact(*this);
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
