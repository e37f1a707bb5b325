// While entries arrive below the visible ones the list holds its painting
// back for longer than a frame; what the user does on it shows at once.
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "app/window/track_list.h"

namespace quorvane {
namespace {

// A shown list filled past its bottom, its first frame over.
void fill_past_the_bottom(TrackList& list) {
  list.resize(200, 100);
  list.show();
  for (int i = 0; i < 50; ++i) list.append(QString::number(i));
  list.setCurrentRow(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.updatesEnabled(); }, 2000));
}

TEST(TrackList, EntriesArrivingUnseenHoldPaintingLongerThanAFrame) {
  TrackList list(nullptr);
  fill_past_the_bottom(list);
  list.append("50");
  ASSERT_FALSE(list.updatesEnabled());
  // A frame of 16 ms would be over long before this.
  EXPECT_FALSE(QTest::qWaitFor([&] { return list.updatesEnabled(); }, 50));
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.updatesEnabled(); }, 2000));

  // A cleared list shows its first entries within a frame.
  list.clear();
  list.append("first");
  ASSERT_FALSE(list.updatesEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.updatesEnabled(); }, 2000));
  EXPECT_GT(list.visualRect(list.model()->index(0, 0)).height(), 0);
}

TEST(TrackList, ScrollingWhileEntriesArriveShowsThemAtOnce) {
  TrackList list(nullptr);
  fill_past_the_bottom(list);
  for (int i = 50; i < 60; ++i) list.append(QString::number(i));
  ASSERT_FALSE(list.updatesEnabled());

  // The key takes the user to the newest entry: it is laid out and in view
  // at once, and painting resumes within a frame, not the longer hold.
  QElapsedTimer since_key;
  since_key.start();
  QTest::keyClick(&list, Qt::Key_End);
  const QRect last = list.visualRect(list.model()->index(59, 0));
  EXPECT_GT(last.height(), 0);
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), list.viewport()->height());
  EXPECT_EQ(list.currentRow(), 59);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.updatesEnabled(); }, 2000));
  EXPECT_LT(since_key.elapsed(), 90);
}

}  // namespace
}  // namespace quorvane
