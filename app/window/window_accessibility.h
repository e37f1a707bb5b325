#pragma once

class QWidget;

namespace quorvane {

// How the main window appears to screen readers: as a window, and without
// the widgets that only hold data and are never shown.
void expose_window(QWidget& window);

// Leaves `widget`, a child of the main window, out of what screen readers
// meet; it stays a widget like any other for the program.
void leave_out_of_accessibility(QWidget& widget);

}  // namespace quorvane
