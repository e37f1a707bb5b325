#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <utility>

#include "app/folder_chooser.h"

namespace quorvane::test {

// The "选择目录" dialog is modal: the click that opens it returns only once
// it has closed. So what the user does in it is set up before the click and
// runs from a timer once the dialog is up; it gets nullptr if none shows.
inline void when_folder_chooser_opens(std::function<void(FolderChooser*)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    FolderChooser* chooser = nullptr;
    const bool shown = QTest::qWaitFor([&chooser] {
      chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
      return chooser != nullptr;
    }, 10000);
    act(shown ? chooser : nullptr);
  });
}

inline QTreeView* folder_tree(FolderChooser& chooser) {
  return chooser.findChild<QTreeView*>(QStringLiteral("folderTree"));
}

inline QLineEdit* folder_field(FolderChooser& chooser) {
  return chooser.findChild<QLineEdit*>(QStringLiteral("folderPath"));
}

// The folder the tree has as its current entry, as a path.
inline QString current_folder(FolderChooser& chooser) {
  QTreeView* tree = folder_tree(chooser);
  return static_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex());
}

// Moves the tree to `folder`, as the arrow keys would, and clicks a button.
inline void pick_folder(FolderChooser& chooser, const QString& folder, QDialogButtonBox::StandardButton button) {
  QTreeView* tree = folder_tree(chooser);
  tree->setCurrentIndex(static_cast<QFileSystemModel*>(tree->model())->index(folder));
  QTest::mouseClick(chooser.findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
}

}  // namespace quorvane::test
