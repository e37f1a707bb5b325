#pragma once

#include <QIcon>

namespace quorvane {

// The program's icon in every size it ships (16 to 256 px), the same picture
// as the Windows executable's and the Linux desktop entry's.
QIcon window_icon();

}  // namespace quorvane
