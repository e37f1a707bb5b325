// The window as the user sees it: widgets, texts, geometry, the log pane and
// the results table's mouse handling.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>

#include <algorithm>
#include <set>

#include "app/window_icon.h"
#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

// Compares the real window with literal expectations, then feeds it rows, tracks, log text, keys
// and mouse events and checks what changed. Rows go in through the window itself, so no search has
// to run first. The tests take their points in viewport coordinates and send mouse events to the
// table's viewport or its heading's. A left double click there starts a worker whose start line
// reaches the log through the event loop, so a test waits for the workers before it counts these
// lines. The icon is checked without a window.
class WindowTest : public AppFixture {
 protected:
  QTreeWidget* tree() { return widget<QTreeWidget>("treeview1"); }

  void add_rows(int count) {
    for (int i = 0; i < count; ++i) {
      window().append_row({"album " + std::to_string(i), std::to_string(100 + i)});
    }
  }

  // Row numbers in ascending order, whatever the order of the clicks: a click on row 2 and then on
  // row 1 also gives {1, 2}.
  std::vector<int> selected() {
    std::vector<int> out;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
      if (tree()->topLevelItem(i)->isSelected()) out.push_back(i);
    }
    return out;
  }

  // visualItemRect() answers in viewport coordinates, so the point fits an event sent to the
  // viewport, not to the tree.
  QPoint row_centre(int row) { return tree()->visualItemRect(tree()->topLevelItem(row)).center(); }
  // Five pixels above the viewport's bottom edge, which is empty space as long as the rows end
  // higher up, as the two or three of these tests do.
  QPoint below_rows() { return QPoint(100, tree()->viewport()->height() - 5); }

  // Each search begins one byte after the start of the last match, so the same line isn't found
  // twice; npos ends the loop.
  int solve_starts() {
    int count = 0;
    for (size_t at = 0; (at = log().find("> 解析线程开始\n", at)) != std::string::npos; ++at) ++count;
    return count;
  }
};

// `kind` is a class name for inherits(), so a subclass passes too. `text` is empty for the kinds
// whose text the test doesn't read: table, lists and progress bar.
struct ExpectedWidget {
  const char* name;
  const char* kind;
  const char* text;
  QRect geometry;
};

TEST_F(WindowTest, WidgetsMatchTheTableInCreationOrder) {
  // Geometry is x, y, width, height: Label1 ends at 420 + 22 = 442, two pixels above the progress
  // bar at 444.
  const std::vector<ExpectedWidget> expected = {
      {"Label1", "QLabel", "这里有个进度条 待更新", {5, 420, 904, 22}},
      {"Entry1", "QLineEdit", "", {4, 5, 531, 34}},
      {"Entry2", "QLineEdit", "", {4, 42, 531, 34}},
      {"Entry3", "QLineEdit", "", {4, 80, 531, 34}},
      {"Button1", "QPushButton", "搜索", {539, 5, 123, 34}},
      {"Button2", "QPushButton", "下载选中", {664, 5, 246, 109}},
      {"Button3", "QPushButton", "打开链接", {539, 43, 123, 34}},
      {"Button4", "QPushButton", "选择目录", {539, 80, 123, 34}},
      {"Text1", "QPlainTextEdit", "> 启动成功！\n", {5, 469, 904, 88}},
      {"treeview1", "QTreeWidget", "", {5, 116, 530, 299}},
      {"Listbox1", "QListWidget", "", {539, 116, 370, 299}},
      {"Listbox2", "QListWidget", "", {0, 0, 0, 0}},
      {"Progressbar1", "QProgressBar", "", {5, 444, 904, 22}},
  };
  std::vector<QWidget*> children;
  // The comparison by index relies on children() keeping the order of creation. Objects that
  // aren't widgets, and widgets without a name, are left out so that they don't shift the indices.
  for (QObject* child : window().children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->objectName().isEmpty()) {
      children.push_back(w);
    }
  }
  // Fatal, because the loop below indexes `children` up to the size of `expected`.
  ASSERT_EQ(children.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ExpectedWidget& want = expected[i];
    QWidget* w = children[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(w->objectName().toStdString(), want.name);
    EXPECT_TRUE(w->inherits(want.kind));
    EXPECT_EQ(w->geometry(), want.geometry);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
    if (auto* button = qobject_cast<QPushButton*>(w)) text = button->text();
    if (auto* pane = qobject_cast<QPlainTextEdit*>(w)) text = pane->toPlainText();
    EXPECT_EQ(text.toStdString(), want.text);
    // Covers the log pane, the table and both lists. With the policy off a bar isn't shown, but
    // its range and value still work, and the log test reads them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
  }
  // Starting j at i + 1 takes each pair once. Listbox2's empty rectangle intersects nothing,
  // though it lies at the window's corner.
  for (size_t i = 0; i < children.size(); ++i) {
    for (size_t j = i + 1; j < children.size(); ++j) {
      EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
          << children[i]->objectName().toStdString() << " overlaps " << children[j]->objectName().toStdString();
    }
  }
}

// A screen reader names every widget, and each field says what it is for
// while it is empty, as it is at start.
TEST_F(WindowTest, EveryWidgetHasANameForScreenReadersAndTheFieldsAPlaceholder) {
  const std::vector<std::pair<const char*, const char*>> placeholders = {
      {"Entry1", "关键词"}, {"Entry2", "https://www.quorvane.com/album/"}, {"Entry3", "留空为当前目录"}};
  for (const auto& [name, part] : placeholders) {
    SCOPED_TRACE(name);
    auto* field = widget<QLineEdit>(name);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_NE(field->placeholderText().toStdString().find(part), std::string::npos)
        << field->placeholderText().toStdString();
  }
  std::set<std::string> names;
  // Direct children only, which leaves out inner parts such as viewports. Unlike the table test,
  // this one also takes children without an object name, so the count of 13 below fails if one is
  // added.
  for (QWidget* w : window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(reader, nullptr);
    const std::string name = reader->text(QAccessible::Name).toStdString();
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
  }
  EXPECT_EQ(names.size(), 13u);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget<QLineEdit>("Entry3"))->text(QAccessible::Name).toStdString(),
            "下载目录");
}

TEST_F(WindowTest, TitleAndFixedSize) {
  EXPECT_EQ(window().objectName().toStdString(), "windows");
  EXPECT_EQ(window().windowTitle().toStdString(), "Quorvane专辑下载3.0 beta  BY:Tolvek");
  EXPECT_EQ(window().size(), QSize(917, 564));
  EXPECT_EQ(window().minimumSize(), QSize(917, 564));
  EXPECT_EQ(window().maximumSize(), QSize(917, 564));
  // Equal minimum and maximum sizes clamp the request, so 1200 by 800 leaves the window as it was.
  window().resize(1200, 800);
  EXPECT_EQ(window().size(), QSize(917, 564));
}

// The icon's pictures come from a resource linked into a static library,
// which a build can silently leave out.
TEST(WindowIcon, CarriesEveryShippedSize) {
  // QIcon doesn't enlarge a picture: without the 256 one, the largest request would come back
  // smaller and fail the size check. The alpha check catches a picture of the right size that is
  // blank in its centre.
  const QIcon icon = window_icon(window_icon_pictures());
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QPixmap picture = icon.pixmap(QSize(size, size));
    EXPECT_EQ(picture.size(), QSize(size, size)) << size;
    EXPECT_TRUE(picture.toImage().pixelColor(size / 2, size / 2).alpha() > 0) << size;
  }
}

TEST_F(WindowTest, ResultsTableColumns) {
  QHeaderView* header = tree()->header();
  ASSERT_EQ(tree()->columnCount(), 2);
  EXPECT_EQ(tree()->headerItem()->text(0).toStdString(), "TITTLE");
  EXPECT_EQ(tree()->headerItem()->text(1).toStdString(), "ID");
  // The two columns fill the table's width exactly: 330 + 200 = 530.
  EXPECT_EQ(header->sectionSize(0), 330);
  EXPECT_EQ(header->sectionSize(1), 200);
  EXPECT_EQ(header->defaultAlignment(), Qt::AlignCenter);
  EXPECT_EQ(tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(widget<QListWidget>("Listbox1")->selectionMode(), QAbstractItemView::ExtendedSelection);
  add_rows(1);
  EXPECT_EQ(tree()->topLevelItem(0)->textAlignment(0), Qt::AlignCenter);
  EXPECT_EQ(tree()->topLevelItem(0)->textAlignment(1), Qt::AlignCenter);
}

TEST_F(WindowTest, Listbox2IsNeverVisible) {
  for (int i = 0; i < 50; ++i) window().append_track({"t" + std::to_string(i), "http://u/" + std::to_string(i)});
  // Showing a parent also shows the children that weren't hidden explicitly, so this round trip
  // would bring up a list that merely hadn't been shown yet.
  window().hide();
  window().show();
  EXPECT_FALSE(widget<QListWidget>("Listbox2")->isVisible());
  EXPECT_EQ(entries("Listbox2").size(), 50u);
}

TEST_F(WindowTest, LogLinesFollowTypedTextAndScrollToTheEnd) {
  auto* pane = widget<QPlainTextEdit>("Text1");
  pane->setFocus();
  // With the cursor at the start, lines inserted at the cursor would land before or inside the
  // typed text instead of at the end.
  pane->moveCursor(QTextCursor::Start);
  QTest::keyClicks(pane, "typed");
  for (int i = 0; i < 30; ++i) window().append_log("> line " + std::to_string(i) + "\n");
  const std::string text = log();
  EXPECT_EQ(text.substr(0, std::string("typed> 启动成功！\n> line 0\n").size()), "typed> 启动成功！\n> line 0\n");
  const std::string last = "> line 28\n> line 29\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  QScrollBar* bar = pane->verticalScrollBar();
  // Without a range above zero, the next check would hold as 0 == 0 even if the pane never
  // scrolled.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(WindowTest, PressBelowRowsKeepsSelectionAndHeadingPressToo) {
  add_rows(3);
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(1));
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, row_centre(2));
  ASSERT_EQ(selected(), (std::vector<int>{1, 2}));
  // An extended selection is normally cleared by a plain click on empty space; here it has to
  // survive.
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, below_rows());
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  QTest::mouseClick(tree()->header()->viewport(), Qt::LeftButton, {}, QPoint(50, 5));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(0));
  EXPECT_EQ(selected(), (std::vector<int>{0}));
}

TEST_F(WindowTest, LeftDoubleClickAnywhereOnTheTableStartsTheListing) {
  add_rows(2);
  QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, row_centre(0));
  EXPECT_EQ(selected(), (std::vector<int>{0}));
  // x = 400 lies in the second column, which spans 330 to 529, well away from the divider.
  QTest::mouseDClick(tree()->header()->viewport(), Qt::LeftButton, {}, QPoint(400, 5));
  QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, below_rows());
  EXPECT_EQ(selected(), (std::vector<int>{0}));
  QTest::mouseDClick(tree()->viewport(), Qt::RightButton, {}, row_centre(1));
  ASSERT_TRUE(wait_for_workers());
  // One start each for the row, the heading and the space below the rows; the right button adds
  // none.
  EXPECT_EQ(solve_starts(), 3);
}

TEST_F(WindowTest, NoHeadingGestureChangesTheColumnWidths) {
  // Far wider than 330 pixels, so a double click that fitted the column to its contents would show
  // in the width.
  window().append_row({std::string(120, 'W'), "1"});
  QHeaderView* header = tree()->header();
  const int middle = header->height() / 2;
  // The second section's left edge, x = 330. Both sides of the boundary belong to the grip, so the
  // double clicks below try 330 and 331.
  const QPoint divider(header->sectionViewportPosition(1), middle);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider + QPoint(1, 0));
  // A drag of the divider towards the right edge.
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, divider);
  // A drag that worked would widen the first column by 190 pixels, from 330 to 520.
  QTest::mouseMove(header->viewport(), QPoint(520, middle));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(520, middle));
  EXPECT_EQ(header->sectionSize(0), 330);
  EXPECT_EQ(header->sectionSize(1), 200);
  EXPECT_EQ(header->sectionViewportPosition(1), 330);
  ASSERT_TRUE(wait_for_workers());
  // From the two double clicks; the press and release of the drag start nothing.
  EXPECT_EQ(solve_starts(), 2);
}

TEST_F(WindowTest, TabWalksEveryFocusableWidgetAndShiftTabWalksBack) {
  const std::vector<std::string> order = {"Entry1",  "Button1", "Entry2",    "Button3",  "Entry3",
                                          "Button4", "Button2", "treeview1", "Listbox1", "Text1"};
  // Collected from the window and compared as a sorted list, so a new widget that takes Tab fails
  // here until it is given a place in `order`.
  std::vector<std::string> focusable;
  for (QWidget* w : window().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      focusable.push_back(w->objectName().toStdString());
    }
  }
  std::sort(focusable.begin(), focusable.end());
  std::vector<std::string> sorted_order = order;
  std::sort(sorted_order.begin(), sorted_order.end());
  EXPECT_EQ(focusable, sorted_order);

  window().activateWindow();
  // Without an active window focusWidget() is null, and the key clicks below would have no target.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  widget<QLineEdit>("Entry1")->setFocus();
  auto focused = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
  };
  std::vector<std::string> forward = {focused()};
  // Ten Tabs from Entry1 visit the other nine widgets and come back to it, so `forward` holds
  // eleven names.
  for (size_t i = 0; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward.push_back(focused());
  }
  std::vector<std::string> round = order;
  round.push_back(order.front());
  EXPECT_EQ(forward, round);

  std::vector<std::string> backward = {focused()};
  for (size_t i = 0; i < order.size(); ++i) {
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    backward.push_back(focused());
  }
  // The round begins and ends with Entry1, so its reverse is the expected way back: Entry1, Text1,
  // Listbox1 and so on to Entry1.
  std::reverse(round.begin(), round.end());
  EXPECT_EQ(backward, round);
  // Tab left the log pane without typing into it; the pane stays editable.
  EXPECT_EQ(log(), "> 启动成功！\n");
  EXPECT_FALSE(widget<QPlainTextEdit>("Text1")->isReadOnly());
}

}  // namespace
}  // namespace quorvane::test
