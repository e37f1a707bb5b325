#include "app/window_icon.h"

namespace quorvane {

QIcon window_icon() {
  QIcon icon;
  // PNGs rather than the SVG: the Windows build carries no SVG image plugin.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/quorvane-downloader-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace quorvane
