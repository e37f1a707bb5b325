// A widget held back for a long frame paints within a short one once the
// user acts on it.
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

#include "app/paint_coalescer.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(PaintCoalescer, AHurriedLongFrameEndsWithinAShortOne) {
  QWidget widget;
  auto* paint = new PaintCoalescer(&widget);
  paint->hold(5000ms);
  ASSERT_FALSE(widget.updatesEnabled());
  EXPECT_FALSE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 200));
  paint->hurry(16ms);
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 2000));
  // A frame already shorter than asked is left as it is.
  paint->hold(10ms);
  paint->hurry(3000ms);
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget.updatesEnabled(); }, 2000));
}

}  // namespace
}  // namespace quorvane
