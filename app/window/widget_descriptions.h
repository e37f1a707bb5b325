#pragma once

class QWidget;

namespace quorvane {

// What each widget of the window is for, without changing any text it
// shows: a placeholder in the three empty fields, and for every widget the
// name a screen reader says (the label's is the text it shows). The hidden
// store of the track URLs is left out of what screen readers meet.
void describe_widgets(QWidget& window);

}  // namespace quorvane
