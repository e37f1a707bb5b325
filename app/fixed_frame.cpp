#include "app/fixed_frame.h"

#include <QWidget>

#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#endif

namespace quorvane {

#ifdef _WIN32
namespace {

// Windows' default handling maximizes on SC_MAXIMIZE whatever the style
// bits say: the window marks itself zoomed and moves to the screen's
// corner. The request is refused before it gets there.
class MaximizeRefusal : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit MaximizeRefusal(QWidget& window) : QObject(&window), window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~MaximizeRefusal() override {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
    if (type != "windows_generic_MSG") return false;
    const MSG& msg = *static_cast<const MSG*>(message);
    if (msg.message != WM_SYSCOMMAND || (msg.wParam & 0xFFF0) != SC_MAXIMIZE ||
        msg.hwnd != reinterpret_cast<HWND>(window_.effectiveWinId())) {
      return false;
    }
    *result = 0;
    return true;
  }

 private:
  QWidget& window_;
};

}  // namespace

void keep_frame_fixed(QWidget& window) {
  // Without the maximize button hint Qt leaves out WS_MAXIMIZEBOX; the fixed
  // size hint makes a dialog frame of the border (no WS_THICKFRAME). Windows
  // greys the system menu's Size and Maximize by those bits.
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
  new MaximizeRefusal(window);
}

#else

void keep_frame_fixed(QWidget&) {}

#endif

}  // namespace quorvane
