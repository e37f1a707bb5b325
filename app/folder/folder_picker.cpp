/*
 * Runs the app's own chooser modally and maps anything but acceptance to an empty text; outside
 * Windows, ask_for_folder simply forwards to it.
 */
#include "app/folder/folder_picker.h"

#include "app/folder/folder_chooser.h"

namespace quorvane {

QString ask_with_own_chooser(QWidget& owner, const QString& start) {
  FolderChooser chooser(&owner, start);
  return chooser.exec() == QDialog::Accepted ? chooser.folder() : QString();
}

#ifndef _WIN32
QString ask_for_folder(QWidget& owner, const QString& start) { return ask_with_own_chooser(owner, start); }
#endif

}  // namespace quorvane
