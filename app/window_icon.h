#pragma once

#include <QIcon>
#include <QImage>

#include <vector>

namespace quorvane {

// The pictures of the program's icon in every size it ships (16 to 256 px),
// the same picture as the Windows executable's and the Linux desktop
// entry's.
std::vector<QImage> window_icon_pictures();

// The icon made of those pictures; on the UI thread.
QIcon window_icon(const std::vector<QImage>& pictures);

}  // namespace quorvane
