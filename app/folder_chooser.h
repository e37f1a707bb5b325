#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace quorvane {

// The dialog behind "选择目录": a tree of folders and the chosen path.
//
// Built from plain widgets because both file dialogs keep state: Qt's own
// writes its history and last folder into the user's Qt settings when it
// closes (QtProject.conf; on Windows the registry, where no settings path
// can redirect it), and the native one on Windows records recent folders
// for the program. This one reads and writes nothing but the folder list.
class FolderChooser : public QDialog {
  Q_OBJECT

 public:
  // Opens at `start` when that folder exists.
  FolderChooser(QWidget* parent, const QString& start);

  // The folder in the field, with native separators: the one picked in the
  // tree (absolute) or whatever was typed there, as Entry3 takes it.
  QString folder() const;

 private:
  void show_folder(const QString& path);

  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLineEdit* path_ = nullptr;
};

}  // namespace quorvane
