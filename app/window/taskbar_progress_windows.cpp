// The window's own taskbar button (ITaskbarList3): the green fill, the
// yellow pause and the red error Windows users know from copying files.
#include "app/window/taskbar_progress.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <utility>

#include "app/common/com_apartment_windows.h"

namespace quorvane {
namespace {

using Microsoft::WRL::ComPtr;

TBPFLAG flag_of(TaskbarState state) {
  switch (state) {
    case TaskbarState::normal:
      return TBPF_NORMAL;
    case TaskbarState::paused:
      return TBPF_PAUSED;
    case TaskbarState::error:
      return TBPF_ERROR;
    case TaskbarState::none:
      break;
  }
  return TBPF_NOPROGRESS;
}

// The shell makes a window's button once the window shows and tells it with
// "TaskbarButtonCreated", again after Explorer has restarted; a call before
// reaches no button. So the interface is had at the first call once the
// window is visible, and afresh at each such message, after which the
// button is told the whole look again. Where it cannot be had (a shell
// without it), the calls do nothing.
class WindowsTaskbarButton final : public TaskbarButton, private QAbstractNativeEventFilter {
 public:
  WindowsTaskbarButton(QWidget& window, std::function<void()> recreated)
      : window_(window),
        recreated_(std::move(recreated)),
        created_message_(RegisterWindowMessageW(L"TaskbarButtonCreated")) {
    // Qt takes the filter off again when it is destroyed.
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  WindowsTaskbarButton(const WindowsTaskbarButton&) = delete;
  WindowsTaskbarButton& operator=(const WindowsTaskbarButton&) = delete;

  void set_state(TaskbarState state) override {
    if (ITaskbarList3* list = taskbar()) list->SetProgressState(handle_, flag_of(state));
  }

  void set_value(std::uint64_t done, std::uint64_t total) override {
    if (ITaskbarList3* list = taskbar()) list->SetProgressValue(handle_, done, total);
  }

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (created_message_ == 0 || type != "windows_generic_MSG") return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != created_message_ || msg->hwnd != reinterpret_cast<HWND>(window_.internalWinId())) {
      return false;
    }
    list_.Reset();
    unavailable_ = false;
    if (taskbar()) recreated_();
    return false;
  }

  ITaskbarList3* taskbar() {
    if (list_) return list_.Get();
    if (unavailable_ || !window_.isVisible()) return nullptr;
    ComPtr<ITaskbarList3> list;
    if (!com_.ready() ||
        FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&list))) ||
        FAILED(list->HrInit())) {
      unavailable_ = true;
      return nullptr;
    }
    handle_ = reinterpret_cast<HWND>(window_.winId());
    list_ = std::move(list);
    return list_.Get();
  }

  QWidget& window_;
  std::function<void()> recreated_;
  const UINT created_message_;
  const ComApartment com_;  // outlives the interface below
  ComPtr<ITaskbarList3> list_;
  HWND handle_ = nullptr;
  bool unavailable_ = false;
};

}  // namespace

std::unique_ptr<TaskbarButton> system_taskbar_button(QWidget& window, std::function<void()> recreated) {
  return std::make_unique<WindowsTaskbarButton>(window, std::move(recreated));
}

}  // namespace quorvane
