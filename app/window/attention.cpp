#include "app/window/attention.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

namespace quorvane {

Attention::Attention(QWidget& window) : QObject(&window), window_(window) {}

void Attention::action_ended(ProgressState how) {
  if (how == ProgressState::stopped || window_.isActiveWindow()) return;
  // Until the window is activated (that ends it). On X11 the request waits
  // in Qt's connection to the display until something is drawn: a window
  // that drew nothing more never got the state, a repaint of one pixel of
  // it sent the request at once (measured under openbox).
  QApplication::alert(&window_);
  window_.repaint(QRect(0, 0, 1, 1));
}

}  // namespace quorvane
