/*
 * Lets the user pick a folder in a tree or type its path. The text field holds the answer: a new
 * current folder in the tree overwrites it, while typing leaves the tree where it is. folder()
 * reads the field alone.
 */
#include "app/folder_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorvane {

FolderChooser::FolderChooser(QWidget* parent, const QString& start) : QDialog(parent) {
  setObjectName(QStringLiteral("FolderChooser"));
  setWindowTitle(QStringLiteral("选择目录"));
  resize(520, 440);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setRootPath(QString());  // every drive on Windows, "/" elsewhere

  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  for (int column = 1; column < model_->columnCount(); ++column) {
    tree_->hideColumn(column);
  }
  path_ = new QLineEdit(this);
  path_->setObjectName(QStringLiteral("folderPath"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(path_);
  layout->addWidget(buttons);

  // Must follow setModel(), which gives the tree a new selection model; an earlier connection
  // would stay with the old one.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) {
              path_->setText(QDir::toNativeSeparators(model_->filePath(current)));
            }
          });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  show_folder(start);
  // The tree would take the focus first and, with no folder current yet,
  // make its first one current, over what the user types meanwhile.
  path_->setFocus();
}

void FolderChooser::show_folder(const QString& path) {
  // Set first, so a path the model can't find still stands in the field.
  path_->setText(QDir::toNativeSeparators(path));
  // A relative "music" is resolved against the working folder; once found, selecting it puts the
  // absolute path in the field.
  const QModelIndex index = model_->index(QDir(path).absolutePath());
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);  // expands the folders above it
  }
}

// Blanks around a typed path are dropped; whether the folder exists is not checked here.
QString FolderChooser::folder() const { return QDir::toNativeSeparators(path_->text().trimmed()); }

}  // namespace quorvane
