#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvane {

// Appending thousands of rows one hand-off at a time would repaint after
// every one; this holds painting of a widget back to one frame (16 ms).
class PaintCoalescer : public QObject {
 public:
  explicit PaintCoalescer(QWidget* widget) : QObject(widget), widget_(widget) {
    frame_.setSingleShot(true);
    frame_.setInterval(16);
    connect(&frame_, &QTimer::timeout, this, [this] { widget_->setUpdatesEnabled(true); });
  }

  // Call before changing the widget's contents.
  void hold() {
    if (frame_.isActive()) {
      return;
    }
    widget_->setUpdatesEnabled(false);
    frame_.start();
  }

 private:
  QWidget* widget_;
  QTimer frame_;
};

}  // namespace quorvane
