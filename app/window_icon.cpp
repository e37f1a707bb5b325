#include "app/window_icon.h"

#include <QImageReader>
#include <QPixmap>

namespace quorvane {

std::vector<QImage> window_icon_pictures() {
  std::vector<QImage> pictures;
  // PNGs rather than the SVG: the Windows build carries no SVG image plugin.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImageReader reader(QStringLiteral(":/icons/quorvane-downloader-%1.png").arg(size), "png");
    // Told the format, the reader loads no image plugin to ask it about the
    // file: that took 2.7 million instructions of the start-up.
    reader.setAutoDetectImageFormat(false);
    pictures.push_back(reader.read());
  }
  return pictures;
}

QIcon window_icon(const std::vector<QImage>& pictures) {
  QIcon icon;
  for (const QImage& picture : pictures) {
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

}  // namespace quorvane
