/*
 * Starts from three fixed paths and adds the mount point of each mount table entry whose file
 * system kind is in a fixed set.
 */
#include "app/folder/system_folders.h"

#include <QFile>

namespace quorvane {

QSet<QString> pseudo_filesystem_folders() {
#ifdef _WIN32
  return {};
#else
  QSet<QString> folders = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
  static const QSet<QByteArray> kinds = {"proc",        "sysfs",      "devtmpfs", "devpts",  "cgroup",
                                         "cgroup2",     "securityfs", "debugfs",  "tracefs", "pstore",
                                         "bpf",         "configfs",   "fusectl",  "mqueue",  "hugetlbfs",
                                         "binfmt_misc", "autofs",     "efivarfs", "nsfs"};
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  // Without a readable mount table the three fixed paths still stand.
  if (!mounts.open(QIODevice::ReadOnly)) return folders;
  // "<device> <mount point> <kind> ...", with blanks in a mount point as \040.
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // In "cgroup2 /sys/fs/cgroup cgroup2 rw" field 2 is the kind and field 1 the folder; the size
    // check skips the empty piece after the last newline.
    if (fields.size() >= 3 && kinds.contains(fields[2])) {
      folders.insert(QString::fromUtf8(QByteArray(fields[1]).replace("\\040", " ")));
    }
  }
  return folders;
#endif
}

}  // namespace quorvane
