#include "app/window/fixed_frame.h"

#include <QWidget>

namespace quorvane {

// Elsewhere the window manager reads the fixed size Qt already sets.
void keep_frame_fixed(QWidget&) {}

}  // namespace quorvane
