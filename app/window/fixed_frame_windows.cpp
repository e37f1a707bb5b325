#include "app/window/fixed_frame.h"

#include <QObject>
#include <QWidget>

#include <windows.h>
#include <commctrl.h>

namespace quorvane {

namespace {

// Windows' default handling maximizes on SC_MAXIMIZE whatever the style
// bits say: the window marks itself zoomed and moves to the screen's corner.
// The request is refused in the window's own procedure, before Qt's: Qt
// hands WM_SYSCOMMAND to no application-wide filter.
LRESULT CALLBACK refuse_maximize(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_MAXIMIZE) return 0;
  return DefSubclassProc(window, message, wparam, lparam);
}

// Holds the refusal as long as the window lives.
class MaximizeRefusal : public QObject {
 public:
  MaximizeRefusal(QWidget& window, HWND handle) : QObject(&window), handle_(handle) {
    SetWindowSubclass(handle_, &refuse_maximize, kSubclassId, 0);
  }
  ~MaximizeRefusal() override { RemoveWindowSubclass(handle_, &refuse_maximize, kSubclassId); }

 private:
  static constexpr UINT_PTR kSubclassId = 1;
  HWND handle_;
};

}  // namespace

void keep_frame_fixed(QWidget& window) {
  // Without the maximize button hint Qt leaves out WS_MAXIMIZEBOX; the fixed
  // size hint makes a dialog frame of the border (no WS_THICKFRAME). Windows
  // greys the system menu's Size and Maximize by those bits.
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  const auto handle = reinterpret_cast<HWND>(window.winId());
  new MaximizeRefusal(window, handle);
  // Windows greys the two items each time the menu opens; greyed from the
  // start, they also read so to a program that looks at the menu unopened.
  if (const HMENU menu = GetSystemMenu(handle, FALSE)) {
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  }
}

}  // namespace quorvane
