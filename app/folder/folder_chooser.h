#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

namespace quorvane {

// The dialog behind "选择目录" outside Windows (there the system's picker
// opens, app/folder/folder_picker.h): a tree of folders, the chosen path, and a
// button that makes a new folder.
//
// Built from plain widgets because Qt's file dialog keeps state: it writes
// its history and last folder into the user's Qt settings when it closes
// (QtProject.conf; on Windows the registry). This one reads and writes
// nothing but the folder list (and the folders the user makes).
class FolderChooser : public QDialog {
  Q_OBJECT

 public:
  // Opens at `start` (an absolute path), unfolded down to it, or at the
  // nearest folder above it that exists.
  FolderChooser(QWidget* parent, const QString& start);

  // The folder in the field when the dialog closed, with native separators:
  // the one picked in the tree (absolute) or whatever was typed there, as
  // Entry3 takes it.
  QString folder() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_folder(const QString& path);
  void reveal(const QModelIndex& index);
  // The start folder's parents fill in one after another, large ones in
  // parts: the start stays in view until the user moves or scrolls.
  void keep_start_in_view();
  void make_folder();
  QString path_of(const QModelIndex& index) const;

  QFileSystemModel* model_ = nullptr;
  QSortFilterProxyModel* shown_ = nullptr;  // the model without the system's pseudo-filesystems
  QTreeView* tree_ = nullptr;
  QLineEdit* path_ = nullptr;
  QPushButton* new_folder_ = nullptr;
  QPersistentModelIndex start_;
  bool following_start_ = true;
  bool removing_rows_ = false;
  QString chosen_;
};

}  // namespace quorvane
