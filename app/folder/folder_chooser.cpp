#include "app/folder/folder_chooser.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/folder/system_folders.h"

namespace quorvane {
namespace {

// The folders by name only, without the system's pseudo-filesystems. A
// screen reader hears each folder's level and full path with its name.
class WithoutSystemFolders : public QSortFilterProxyModel {
 public:
  WithoutSystemFolders(QFileSystemModel* files, QObject* parent)
      : QSortFilterProxyModel(parent), files_(files), hidden_(pseudo_filesystem_folders()) {
    setSourceModel(files);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::AccessibleDescriptionRole || !index.isValid()) return QSortFilterProxyModel::data(index, role);
    int level = 0;
    for (QModelIndex above = index; above.isValid(); above = above.parent()) ++level;
    return QStringLiteral("第%1级，%2").arg(level).arg(QDir::toNativeSeparators(files_->filePath(mapToSource(index))));
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    return !hidden_.contains(files_->filePath(files_->index(row, 0, parent)));
  }
  // Size, type and date would be hidden columns in the tree, yet a screen
  // reader still met them as cells of every row.
  bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column == 0; }

 private:
  QFileSystemModel* files_;
  QSet<QString> hidden_;
};

// The folder itself when it exists, else the nearest one above it that does.
QString nearest_existing(const QString& path) {
  QString folder = QDir::cleanPath(QDir(path).absolutePath());
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) return QString();
    folder = parent;
  }
  return folder;
}

// The arrows in the path field move the tree too. A screen reader hears of
// the tree's current folder as a focus change only while the tree has the
// keyboard; else its focus would leave the field the user types in.
class FolderTree : public QTreeView {
 public:
  using QTreeView::QTreeView;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (hasFocus()) {
      QTreeView::currentChanged(current, previous);
    } else {
      // Past the tree's own part, which raises the focus event (and repaints
      // whole rows for allColumnsShowFocus, which this tree leaves off).
      QAbstractItemView::currentChanged(current, previous);
    }
  }
};

bool moves_in_the_tree(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

FolderChooser::FolderChooser(QWidget* parent, const QString& start) : QDialog(parent) {
  setObjectName(QStringLiteral("FolderChooser"));
  setWindowTitle(QStringLiteral("选择目录"));
  resize(520, 440);

  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  // Writable so that a new folder can be named in place (F2 renames too).
  model_->setReadOnly(false);
  model_->setRootPath(QString());  // every drive on Windows, "/" elsewhere
  // When the model drops the current folder's entry (it reads a folder anew
  // after a rename, say), the tree moves to another one: the field keeps the
  // folder, and the tree goes back to it once it is listed again. Connected
  // before the filter is, so that these run before the tree hears of it.
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { removing_rows_ = true; });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { removing_rows_ = false; });
  shown_ = new WithoutSystemFolders(model_, this);

  tree_ = new FolderTree(this);
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setAccessibleName(QStringLiteral("文件夹"));
  tree_->setModel(shown_);
  tree_->setHeaderHidden(true);
  // A double click opens a folder; only F2 names it anew.
  tree_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  path_ = new QLineEdit(this);
  path_->setObjectName(QStringLiteral("folderPath"));
  path_->setAccessibleName(QStringLiteral("选中的文件夹"));
  path_->installEventFilter(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  new_folder_ = buttons->addButton(QStringLiteral("新建文件夹"), QDialogButtonBox::ActionRole);
  new_folder_->setObjectName(QStringLiteral("newFolder"));
  new_folder_->setAutoDefault(false);  // Enter still picks the folder

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(path_);
  layout->addWidget(buttons);

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (current.isValid() && !removing_rows_) path_->setText(path_of(current));
  });
  connect(shown_, &QAbstractItemModel::rowsInserted, this, [this] {
    keep_start_in_view();
    const QModelIndex chosen = shown_->mapFromSource(model_->index(QDir::fromNativeSeparators(path_->text())));
    if (chosen.isValid() && chosen != tree_->currentIndex() &&
        QFileInfo(model_->filePath(shown_->mapToSource(chosen))).isDir()) {
      tree_->setCurrentIndex(chosen);
    }
  });
  // A folder named anew stays the chosen one under its new name.
  connect(model_, &QFileSystemModel::fileRenamed, this,
          [this](const QString& folder, const QString&, const QString& new_name) {
            // The model takes the old entry out first, which moves the tree elsewhere.
            const QString path = QDir(folder).filePath(new_name);
            const QModelIndex renamed = shown_->mapFromSource(model_->index(path));
            if (renamed.isValid()) tree_->setCurrentIndex(renamed);
            path_->setText(QDir::toNativeSeparators(path));
          });
  connect(model_, &QFileSystemModel::directoryLoaded, this, &FolderChooser::keep_start_in_view);
  connect(shown_, &QAbstractItemModel::layoutChanged, this, &FolderChooser::keep_start_in_view);
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  connect(new_folder_, &QPushButton::clicked, this, &FolderChooser::make_folder);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  show_folder(start);
  // The tree would take the focus first and, with no folder current yet,
  // make its first one current, over what the user types meanwhile.
  path_->setFocus();
}

QString FolderChooser::path_of(const QModelIndex& index) const {
  return QDir::toNativeSeparators(model_->filePath(shown_->mapToSource(index)));
}

void FolderChooser::show_folder(const QString& path) {
  const QString existing = nearest_existing(path);
  const QModelIndex index = existing.isEmpty() ? QModelIndex() : shown_->mapFromSource(model_->index(existing));
  if (index.isValid()) {
    start_ = index;
    tree_->setCurrentIndex(index);
    reveal(index);
  }
  path_->setText(QDir::toNativeSeparators(path));
}

void FolderChooser::reveal(const QModelIndex& index) {
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
    tree_->expand(above);
  }
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FolderChooser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only now has the tree its height, which centring the start needs.
  QTimer::singleShot(0, this, [this] {
    if (start_.isValid()) reveal(start_);
  });
}

void FolderChooser::keep_start_in_view() {
  if (following_start_ && start_.isValid() && tree_->currentIndex() == QModelIndex(start_)) reveal(start_);
}

bool FolderChooser::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || (type == QEvent::KeyPress && watched != path_) ||
      (type == QEvent::KeyPress && moves_in_the_tree(static_cast<QKeyEvent*>(event)->key()))) {
    following_start_ = false;  // the user looks elsewhere now
  }
  // The arrows move through the tree while the field has the focus, too.
  if (watched == path_ && event->type() == QEvent::KeyPress &&
      moves_in_the_tree(static_cast<QKeyEvent*>(event)->key())) {
    QKeyEvent copy(QEvent::KeyPress, static_cast<QKeyEvent*>(event)->key(),
                   static_cast<QKeyEvent*>(event)->modifiers());
    QCoreApplication::sendEvent(tree_, &copy);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FolderChooser::make_folder() {
  QModelIndex parent = shown_->mapToSource(tree_->currentIndex());
  if (!parent.isValid()) {
    const QString existing = nearest_existing(path_->text().trimmed());
    if (!existing.isEmpty()) parent = model_->index(existing);
  }
  if (!parent.isValid()) return;
  const QDir base(model_->filePath(parent));
  QString name = QStringLiteral("新建文件夹");
  for (int n = 2; base.exists(name); ++n) name = QStringLiteral("新建文件夹 (%1)").arg(n);
  const QModelIndex made = model_->mkdir(parent, name);
  if (!made.isValid()) {
    QMessageBox::warning(this, QStringLiteral("新建文件夹"),
                         QStringLiteral("无法在 %1 中新建文件夹").arg(QDir::toNativeSeparators(base.path())));
    return;
  }
  const QModelIndex shown = shown_->mapFromSource(made);
  tree_->setCurrentIndex(shown);
  reveal(shown);
  tree_->setFocus();
  tree_->edit(shown);  // the user names it at once
}

void FolderChooser::done(int result) {
  // What the field says now: the model may still move the tree afterwards.
  chosen_ = QDir::toNativeSeparators(path_->text().trimmed());
  QDialog::done(result);
}

QString FolderChooser::folder() const { return chosen_; }

}  // namespace quorvane
