#pragma once

#include <QSet>
#include <QString>

namespace quorvane {

// Folders no download belongs in, which the folder chooser leaves out: the
// system's views of processes, devices and the kernel (/proc, /sys, /dev and
// whatever else is mounted from such a file system). None on Windows.
QSet<QString> pseudo_filesystem_folders();

}  // namespace quorvane
