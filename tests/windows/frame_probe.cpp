// Reads a running program's window as Windows sees it, from another process
// of the same session: its style bits, its system menu, and what a maximize
// request does to it (WM_SYSCOMMAND SC_MAXIMIZE, and a double click on the
// caption).
//
//   frame_probe TITLE_START
//
// Prints one line per fact. Exit code: 0 the frame is that of a window that
// cannot be resized; 1 it is not; 2 no such window within 20 s.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
  const wchar_t* title_start;
  HWND found = nullptr;
};

BOOL CALLBACK match_title(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (IsWindowVisible(window) && std::wcsncmp(title, search.title_start, std::wcslen(search.title_start)) == 0) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

HWND find_window(const wchar_t* title_start) {
  for (int tries = 0; tries < 200; ++tries) {
    Search search{title_start};
    EnumWindows(&match_title, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(100);
  }
  return nullptr;
}

// What the system menu shows for a command: "absent", "grayed" or "enabled".
const char* menu_item_state(HMENU menu, UINT command) {
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1)) return "absent";
  return (state & (MF_GRAYED | MF_DISABLED)) ? "grayed" : "enabled";
}

struct Placement {
  RECT window{};
  RECT client{};
  bool zoomed = false;

  bool operator==(const Placement& other) const {
    return EqualRect(&window, &other.window) && EqualRect(&client, &other.client) && zoomed == other.zoomed;
  }
};

Placement placement_of(HWND window) {
  Placement placement;
  GetWindowRect(window, &placement.window);
  GetClientRect(window, &placement.client);
  placement.zoomed = IsZoomed(window) != FALSE;
  return placement;
}

void print(const char* what, const Placement& placement) {
  std::printf("%s: window %ldx%ld at %ld,%ld, client %ldx%ld, zoomed %d\n", what,
              placement.window.right - placement.window.left, placement.window.bottom - placement.window.top,
              placement.window.left, placement.window.top, placement.client.right, placement.client.bottom,
              placement.zoomed ? 1 : 0);
}

// Asks for a maximize and reports whether the window stayed as it was; puts
// it back if it did not, so that the caller's run goes on with its window.
bool stays_on(HWND window, const char* what, UINT message, WPARAM wparam, LPARAM lparam) {
  const Placement before = placement_of(window);
  SendMessageW(window, message, wparam, lparam);
  Sleep(500);
  const Placement after = placement_of(window);
  print(what, after);
  if (after == before) return true;
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetWindowPos(window, nullptr, before.window.left, before.window.top, before.window.right - before.window.left,
               before.window.bottom - before.window.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(500);
  return false;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_probe TITLE_START\n");
    return 2;
  }
  const HWND window = find_window(argv[1]);
  if (!window) {
    std::printf("no window whose title starts with the given text\n");
    return 2;
  }
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const bool sizing_border = (style & WS_THICKFRAME) != 0;
  const bool maximize_box = (style & WS_MAXIMIZEBOX) != 0;
  std::printf("style 0x%08lx: sizing border %d, maximize box %d, minimize box %d, system menu %d\n",
              static_cast<unsigned long>(style), sizing_border ? 1 : 0, maximize_box ? 1 : 0,
              (style & WS_MINIMIZEBOX) ? 1 : 0, (style & WS_SYSMENU) ? 1 : 0);

  // Wine hands out no other process's menu; Windows does.
  const HMENU menu = GetSystemMenu(window, FALSE);
  const std::string size_item = menu ? menu_item_state(menu, SC_SIZE) : "unreadable";
  const std::string maximize_item = menu ? menu_item_state(menu, SC_MAXIMIZE) : "unreadable";
  std::printf("system menu: size %s, maximize %s\n", size_item.c_str(), maximize_item.c_str());

  print("at first", placement_of(window));
  const bool kept_by_command = stays_on(window, "after SC_MAXIMIZE", WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  RECT frame{};
  GetWindowRect(window, &frame);
  const LPARAM on_caption = MAKELPARAM((frame.left + frame.right) / 2, frame.top + GetSystemMetrics(SM_CYFRAME) + 4);
  const bool kept_by_caption =
      stays_on(window, "after a double click on the caption", WM_NCLBUTTONDBLCLK, HTCAPTION, on_caption);

  const bool fixed = !sizing_border && !maximize_box && size_item != "enabled" && maximize_item != "enabled" &&
                     kept_by_command && kept_by_caption;
  std::printf("%s\n", fixed ? "fixed frame" : "NOT a fixed frame");
  return fixed ? 0 : 1;
}
