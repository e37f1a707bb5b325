#pragma once

class QWidget;

namespace quorvane {

// Gives a window of fixed size the frame Windows gives such windows: no
// sizing border, no maximize box, Size and Maximize greyed in the system
// menu, and a maximize request (SC_MAXIMIZE, from the menu or another
// program) leaves it where and as it was. Elsewhere the window's equal
// minimum and maximum size already tell the window manager.
void keep_frame_fixed(QWidget& window);

}  // namespace quorvane
