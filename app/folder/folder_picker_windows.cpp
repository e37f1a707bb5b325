// The system's folder picker (IFileOpenDialog): what Windows users know
// from every other program. Qt's file dialog is not used: it writes its
// history into HKCU\Software\QtProject whenever it closes.
#include "app/folder/folder_picker.h"

#include <QDir>
#include <QWidget>

#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/common/com_apartment_windows.h"

namespace quorvane {
namespace {

using Microsoft::WRL::ComPtr;

struct TaskMemoryDeleter {
  void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

std::wstring nearest_existing_folder(const QString& start) {
  std::filesystem::path folder(QDir::toNativeSeparators(start).toStdWString());
  std::error_code error;
  while (!std::filesystem::is_directory(folder, error)) {
    const std::filesystem::path parent = folder.parent_path();
    if (parent.empty() || parent == folder) return {};
    folder = parent;
  }
  return folder.wstring();
}

enum class Outcome { chosen, cancelled, unavailable };

Outcome pick(HWND owner, const QString& start, QString& chosen) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return Outcome::unavailable;
  }
  // FOS_NOCHANGEDIR: the working folder is where downloads go by default.
  // FOS_DONTADDTORECENT: no shortcut in the user's Recent folder.
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options)) ||
      FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR |
                                FOS_DONTADDTORECENT))) {
    return Outcome::unavailable;
  }
  const std::wstring folder = nearest_existing_folder(start);
  ComPtr<IShellItem> start_item;
  if (!folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&start_item)))) {
    dialog->SetFolder(start_item.Get());
  }
  // Modal to the window; Qt's own events, the workers' hand-offs among them,
  // go on meanwhile. Any failure once shown counts as a cancel: a second
  // dialog after the first would puzzle the user.
  if (FAILED(dialog->Show(owner))) return Outcome::cancelled;
  ComPtr<IShellItem> result;
  wchar_t* path = nullptr;
  if (FAILED(dialog->GetResult(&result)) || FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
    return Outcome::cancelled;
  }
  const std::unique_ptr<wchar_t, TaskMemoryDeleter> owned(path);
  chosen = QString::fromWCharArray(path);
  return Outcome::chosen;
}

}  // namespace

QString ask_for_folder(QWidget& owner, const QString& start) {
  const ComApartment com;
  QString chosen;
  if (com.ready()) {
    const auto window = reinterpret_cast<HWND>(owner.window()->winId());
    switch (pick(window, start, chosen)) {
      case Outcome::chosen:
        return chosen;
      case Outcome::cancelled:
        return {};
      case Outcome::unavailable:
        break;
    }
  }
  return ask_with_own_chooser(owner, start);
}

}  // namespace quorvane
