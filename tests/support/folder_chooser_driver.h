#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <utility>

#include "app/folder/folder_chooser.h"

namespace quorvane::test {

// The "选择目录" dialog is modal: the click that opens it returns only once
// it has closed. So what the user does in it is set up before the click and
// runs from a timer once the dialog is up; it gets nullptr if none shows.
// A dialog still open afterwards (a failed check left it) is cancelled, so
// the click returns.
inline void when_folder_chooser_opens(std::function<void(FolderChooser*)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    FolderChooser* chooser = nullptr;
    const bool shown = QTest::qWaitFor(
        [&chooser] {
          chooser = qobject_cast<FolderChooser*>(QApplication::activeModalWidget());
          return chooser != nullptr;
        },
        10000);
    act(shown ? chooser : nullptr);
    if (shown && chooser->isVisible()) chooser->reject();
  });
}

inline QTreeView* folder_tree(FolderChooser& chooser) {
  return chooser.findChild<QTreeView*>(QStringLiteral("folderTree"));
}

inline QLineEdit* folder_field(FolderChooser& chooser) {
  return chooser.findChild<QLineEdit*>(QStringLiteral("folderPath"));
}

// The tree shows the folders of the file system model through a filter.
inline QModelIndex tree_index(FolderChooser& chooser, const QString& folder) {
  auto* shown = qobject_cast<QSortFilterProxyModel*>(folder_tree(chooser)->model());
  return shown->mapFromSource(chooser.findChild<QFileSystemModel*>()->index(folder));
}

inline QString folder_at(FolderChooser& chooser, const QModelIndex& index) {
  auto* shown = qobject_cast<QSortFilterProxyModel*>(folder_tree(chooser)->model());
  return chooser.findChild<QFileSystemModel*>()->filePath(shown->mapToSource(index));
}

// The folder the tree has as its current entry, as a path.
inline QString current_folder(FolderChooser& chooser) {
  return folder_at(chooser, folder_tree(chooser)->currentIndex());
}

// Moves the tree to `folder`, as the arrow keys would, and clicks a button.
inline void pick_folder(FolderChooser& chooser, const QString& folder, QDialogButtonBox::StandardButton button) {
  folder_tree(chooser)->setCurrentIndex(tree_index(chooser, folder));
  QTest::mouseClick(chooser.findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
}

}  // namespace quorvane::test
