// Reading a selection however the user built it: the table's rows in display
// order, the tracks in ascending index order with each title's URL.
#include <QItemSelectionModel>

#include "tests/support/app_fixture.h"

namespace quorvane::test {
namespace {

class SelectionTest : public AppFixture {
 protected:
  void click_row(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
  }
};

TEST_F(SelectionTest, ScatteredTrackSelectionReadsInAscendingOrder) {
  for (int i = 0; i < 12; ++i) {
    window().append_track({"t" + std::to_string(i), "http://host/" + std::to_string(i)});
  }
  auto* list = widget<QListWidget>("Listbox1");
  // The list lays out new entries once per frame; clicks need that layout.
  ASSERT_TRUE(QTest::qWaitFor([list] { return !list->visualItemRect(list->item(11)).isEmpty(); }, 5000));
  auto at = [list](int row) { return list->model()->index(row, 0); };
  click_row(list, at(2));
  click_row(list, at(6), Qt::ShiftModifier);    // 2..6
  click_row(list, at(4), Qt::ControlModifier);  // splits the range
  click_row(list, at(9), Qt::ControlModifier);
  click_row(list, at(11), Qt::ControlModifier | Qt::ShiftModifier);  // 9..11 added
  click_row(list, at(0), Qt::ControlModifier);
  // A range that overlaps rows already selected.
  list->selectionModel()->select(QItemSelection(at(5), at(7)), QItemSelectionModel::Select);

  std::vector<std::size_t> indices;
  for (const SelectedTrack& track : window().selected_tracks()) {
    indices.push_back(track.index);
    EXPECT_EQ(track.title, "t" + std::to_string(track.index));
    EXPECT_EQ(track.url, "http://host/" + std::to_string(track.index));
  }
  EXPECT_EQ(indices, (std::vector<std::size_t>{0, 2, 3, 5, 6, 7, 9, 10, 11}));
}

TEST_F(SelectionTest, ScatteredRowSelectionReadsInDisplayOrder) {
  for (int i = 0; i < 12; ++i) window().append_row({"album " + std::to_string(i), std::to_string(100 + i)});
  auto* tree = widget<QTreeWidget>("treeview1");
  auto at = [tree](int row) { return tree->model()->index(row, 0); };
  click_row(tree, at(8));
  click_row(tree, at(2), Qt::ControlModifier);
  click_row(tree, at(4), Qt::ControlModifier | Qt::ShiftModifier);  // 2..4 added
  click_row(tree, at(3), Qt::ControlModifier);                      // splits it again
  click_row(tree, at(11), Qt::ControlModifier);

  std::vector<std::string> ids;
  for (const ResultRow& row : window().selected_rows()) {
    ids.push_back(row.id);
    EXPECT_EQ(row.title, "album " + std::to_string(std::stoi(row.id) - 100));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"102", "104", "108", "111"}));
}

}  // namespace
}  // namespace quorvane::test
