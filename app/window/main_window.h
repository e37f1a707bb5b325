#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "actions/widget_ops.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ActionBar;
class BarMailbox;
class ResultsTree;
class TrackList;

// The one window, `windows`. Its methods are the widget operations and run
// on the UI thread only; workers reach them through the hand-off.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow();

  void append_log(const std::string& line);
  std::string entry1_text() const;
  std::string entry2_text() const;
  std::string entry3_text() const;
  void set_entry3_text(const std::string& folder);
  void clear_list();
  void append_row(const ResultRow& row);
  std::vector<ResultRow> selected_rows() const;
  void clear_tracks();
  void append_track(const TrackEntry& track);
  std::vector<SelectedTrack> selected_tracks() const;

  // The progress bar follows the newest action still running (app/bar/action_bar.h).
  int begin_action();
  // Where the worker of `action` puts what the bar shows of it.
  std::shared_ptr<BarMailbox> bar_mailbox(int action) const;
  // A worker put into its mailbox while the bar was asleep for it.
  void collect_bar();
  void show_status(int action, const ProgressStatus& status);

 signals:
  void searchClicked();
  void openLinkClicked();
  void resultsDoubleClicked();
  void downloadClicked();
  void chooseFolderClicked();
  // The user stopped `action` with the bar's "停止".
  void stopClicked(int action);
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_widgets();
  void chain_tab_order();

  QLabel* label1_ = nullptr;
  QLineEdit* entry1_ = nullptr;
  QLineEdit* entry2_ = nullptr;
  QLineEdit* entry3_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QPushButton* button4_ = nullptr;
  QPlainTextEdit* text1_ = nullptr;
  ResultsTree* treeview1_ = nullptr;
  TrackList* listbox1_ = nullptr;
  TrackList* listbox2_ = nullptr;
  QProgressBar* progressbar1_ = nullptr;
  ActionBar* action_bar_ = nullptr;
};

}  // namespace quorvane
