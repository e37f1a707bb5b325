// A widget held back for a long frame paints within a short one once the
// user acts on it.
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

#include "app/window/paint_coalescer.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(PaintCoalescer, AHurriedLongFrameEndsWithinAShortOne) {
  QWidget widget;
  auto* paint = new PaintCoalescer(&widget);  // frames of 16 ms
  paint->hold(5000ms);
  ASSERT_FALSE(widget.updatesEnabled());
  EXPECT_FALSE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 200));
  paint->hurry();
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 2000));
  // A frame already shorter than the widget's own is left as it is.
  auto* slow = new PaintCoalescer(&widget, {}, 3000ms);
  slow->hold(10ms);
  slow->hurry();
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 2000));
}

}  // namespace
}  // namespace quorvane
