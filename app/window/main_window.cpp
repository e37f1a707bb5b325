#include "app/window/main_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <chrono>

#include "app/bar/action_bar.h"
#include "app/common/utf8_qstring.h"
#include "app/window/attention.h"
#include "app/window/fixed_frame.h"
#include "app/window/results_tree.h"
#include "app/window/taskbar_progress.h"
#include "app/window/track_list.h"
#include "app/window/widget_descriptions.h"

namespace quorvane {
namespace {

template <class Widget>
Widget* place(Widget* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

void no_scroll_bars(QAbstractScrollArea* area) {
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The selected rows of a flat view, ascending, read from the selection's
// ranges. Asking whether each row is selected (what an item's isSelected()
// and the model's selectedRows() do) scans every range for every row, which
// makes a scattered selection in a long track list quadratic.
std::vector<int> selected_row_numbers(const QAbstractItemView& view) {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
    if (range.parent().isValid() || range.left() > 0) {
      continue;  // only the first column's selection counts, as for an item
    }
    for (int row = range.top(); row <= range.bottom(); ++row) {
      rows.push_back(row);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("windows"));
  setWindowTitle(QStringLiteral("Quorvane专辑下载3.0 beta  BY:Tolvek"));
  setFixedSize(917, 564);
  keep_frame_fixed(*this);
  create_widgets();
  chain_tab_order();
  describe_widgets(*this);
}

void MainWindow::chain_tab_order() {
  // Row by row as the window reads: each field, then the button beside it,
  // the download button, the table, the track list and the log pane. In the
  // pane Tab moves on too instead of typing a tab, or the keyboard would
  // stay trapped there. The bar's "停止" comes last, so Shift+Tab from the
  // first field reaches it at once; hidden, it is passed over.
  text1_->setTabChangesFocus(true);
  listbox2_->setFocusPolicy(Qt::NoFocus);
  const std::vector<QWidget*> order = {entry1_,
                                       button1_,
                                       entry2_,
                                       button3_,
                                       entry3_,
                                       button4_,
                                       button2_,
                                       treeview1_,
                                       listbox1_,
                                       text1_,
                                       action_bar_->stop_button()};
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

void MainWindow::create_widgets() {
  label1_ = place(new QLabel(QStringLiteral("这里有个进度条 待更新"), this), "Label1", 5, 420, 904, 22);
  entry1_ = place(new QLineEdit(this), "Entry1", 4, 5, 531, 34);
  entry2_ = place(new QLineEdit(this), "Entry2", 4, 42, 531, 34);
  entry3_ = place(new QLineEdit(this), "Entry3", 4, 80, 531, 34);
  button1_ = place(new QPushButton(QStringLiteral("搜索"), this), "Button1", 539, 5, 123, 34);
  button2_ = place(new QPushButton(QStringLiteral("下载选中"), this), "Button2", 664, 5, 246, 109);
  button3_ = place(new QPushButton(QStringLiteral("打开链接"), this), "Button3", 539, 43, 123, 34);
  button4_ = place(new QPushButton(QStringLiteral("选择目录"), this), "Button4", 539, 80, 123, 34);
  connect(button1_, &QPushButton::clicked, this, &MainWindow::searchClicked);
  connect(button2_, &QPushButton::clicked, this, &MainWindow::downloadClicked);
  connect(button3_, &QPushButton::clicked, this, &MainWindow::openLinkClicked);
  connect(button4_, &QPushButton::clicked, this, &MainWindow::chooseFolderClicked);

  text1_ = place(new QPlainTextEdit(this), "Text1", 5, 469, 904, 88);
  no_scroll_bars(text1_);
  append_log("> 启动成功！\n");

  treeview1_ = place(new ResultsTree(this), "treeview1", 5, 116, 530, 299);
  treeview1_->setColumnCount(2);
  treeview1_->setHeaderLabels({QStringLiteral("TITTLE"), QStringLiteral("ID")});
  treeview1_->setRootIsDecorated(false);
  treeview1_->setUniformRowHeights(true);
  treeview1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  treeview1_->header()->setStretchLastSection(false);
  treeview1_->header()->setDefaultAlignment(Qt::AlignCenter);
  treeview1_->header()->resizeSection(0, 330);
  treeview1_->header()->resizeSection(1, 200);
  no_scroll_bars(treeview1_);
  connect(treeview1_, &ResultsTree::doubleClickedAnywhere, this, &MainWindow::resultsDoubleClicked);

  listbox1_ = place(new TrackList(this), "Listbox1", 539, 116, 370, 299);
  listbox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The store of the audio URLs, index-aligned with Listbox1; never shown.
  listbox2_ = place(new TrackList(this), "Listbox2", 0, 0, 0, 0);
  listbox2_->setVisible(false);

  progressbar1_ = place(new QProgressBar(this), "Progressbar1", 5, 444, 904, 22);
  // Inside the bar in every style: beside it, the Windows styles would
  // shorten the bar by the text's width.
  progressbar1_->setAlignment(Qt::AlignCenter);
  action_bar_ = new ActionBar(progressbar1_);
  connect(action_bar_, &ActionBar::stopRequested, this, &MainWindow::stopClicked);
  // What the bar shows reaches the taskbar button, and an end seen by no
  // one asks for the user.
  connect(action_bar_, &ActionBar::shown, new TaskbarProgress(*this), &TaskbarProgress::show);
  connect(action_bar_, &ActionBar::ended, new Attention(*this), &Attention::action_ended);
}

void MainWindow::append_log(const std::string& line) {
  // Goes after whatever the pane holds, the user's own typing included,
  // without moving the user's cursor.
  QTextCursor end(text1_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(to_qstring(line));
  QScrollBar* bar = text1_->verticalScrollBar();
  bar->setValue(bar->maximum());
}

std::string MainWindow::entry1_text() const { return to_utf8(entry1_->text()); }
std::string MainWindow::entry2_text() const { return to_utf8(entry2_->text()); }
std::string MainWindow::entry3_text() const { return to_utf8(entry3_->text()); }
void MainWindow::set_entry3_text(const std::string& folder) { entry3_->setText(to_qstring(folder)); }

void MainWindow::clear_list() { treeview1_->clear(); }

void MainWindow::append_row(const ResultRow& row) { treeview1_->append_row(to_qstring(row.title), to_qstring(row.id)); }

std::vector<ResultRow> MainWindow::selected_rows() const {
  std::vector<ResultRow> rows;
  for (const int row : selected_row_numbers(*treeview1_)) {
    const QTreeWidgetItem* item = treeview1_->topLevelItem(row);
    rows.push_back({to_utf8(item->text(0)), to_utf8(item->text(1))});
  }
  return rows;
}

void MainWindow::clear_tracks() {
  listbox1_->clear();
  listbox2_->clear();
}

void MainWindow::append_track(const TrackEntry& track) {
  listbox1_->append(to_qstring(track.title));
  listbox2_->append(to_qstring(track.url));
}

std::vector<SelectedTrack> MainWindow::selected_tracks() const {
  std::vector<SelectedTrack> tracks;
  for (const int row : selected_row_numbers(*listbox1_)) {
    const QListWidgetItem* url = listbox2_->item(row);
    tracks.push_back({static_cast<std::size_t>(row), to_utf8(listbox1_->item(row)->text()),
                      url ? to_utf8(url->text()) : std::string()});
  }
  return tracks;
}

int MainWindow::begin_action() { return action_bar_->begin(); }

std::shared_ptr<BarMailbox> MainWindow::bar_mailbox(int action) const { return action_bar_->mailbox(action); }

void MainWindow::collect_bar() { action_bar_->collect(); }

void MainWindow::show_status(int action, const ProgressStatus& status) { action_bar_->status(action, status); }

void MainWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

}  // namespace quorvane
