#pragma once

#include <QString>

class QWidget;

namespace quorvane {

// Asks for a download folder in a dialog owned by `owner`, opened at `start`
// (an absolute path) or the nearest folder above it that exists. Returns the
// folder chosen, with native separators, or an empty text when the user
// cancelled. On Windows this is the system's folder picker, elsewhere our
// own chooser (app/folder/folder_chooser.h).
QString ask_for_folder(QWidget& owner, const QString& start);

// Our own chooser, the one used where the system offers none.
QString ask_with_own_chooser(QWidget& owner, const QString& start);

}  // namespace quorvane
