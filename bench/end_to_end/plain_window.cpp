// The downloader's window with the same widgets, places and texts but no
// logic (no workers, no hand-off, no network library): what start-up costs
// for the toolkit alone, beside which the bench sets the program's.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Quorvane专辑下载3.0 beta  BY:Tolvek"));
  window.setFixedSize(917, 564);
  const auto place = [&window](QWidget* widget, int x, int y, int width, int height) {
    widget->setParent(&window);
    widget->setGeometry(x, y, width, height);
  };
  place(new QLabel(QStringLiteral("这里有个进度条 待更新")), 5, 420, 904, 22);
  place(new QLineEdit, 4, 5, 531, 34);
  place(new QLineEdit, 4, 42, 531, 34);
  place(new QLineEdit, 4, 80, 531, 34);
  place(new QPushButton(QStringLiteral("搜索")), 539, 5, 123, 34);
  place(new QPushButton(QStringLiteral("下载选中")), 664, 5, 246, 109);
  place(new QPushButton(QStringLiteral("打开链接")), 539, 43, 123, 34);
  place(new QPushButton(QStringLiteral("选择目录")), 539, 80, 123, 34);
  auto* log = new QPlainTextEdit(QStringLiteral("> 启动成功！\n"));
  place(log, 5, 469, 904, 88);
  auto* tree = new QTreeWidget;
  tree->setHeaderLabels({QStringLiteral("TITTLE"), QStringLiteral("ID")});
  tree->header()->setDefaultAlignment(Qt::AlignCenter);
  tree->header()->resizeSection(0, 330);
  place(tree, 5, 116, 530, 299);
  place(new QListWidget, 539, 116, 370, 299);
  auto* urls = new QListWidget;
  place(urls, 0, 0, 0, 0);
  urls->setVisible(false);
  place(new QProgressBar, 5, 444, 904, 22);
  window.show();
  return QApplication::exec();
}
