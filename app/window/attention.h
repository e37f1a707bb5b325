#pragma once

#include <QObject>

#include "actions/widget_ops.h"

class QWidget;

namespace quorvane {

// Asks for the user once when an action ends while the window is not the
// active one: the taskbar button flashes on Windows, the window manager is
// given the urgency hint on X11. Not while the user looks at the window,
// and not for a stop the user clicked.
class Attention : public QObject {
  Q_OBJECT

 public:
  explicit Attention(QWidget& window);

  void action_ended(ProgressState how);

 private:
  QWidget& window_;
};

}  // namespace quorvane
