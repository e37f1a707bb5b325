#pragma once

#include <memory>
#include <string>

namespace quorvane::test {

// Another client of the test's X display, as a taskbar or a second program
// is: it reads what the window manager and the window say of a window and
// asks the window manager as a user's click on a taskbar does. Windows are
// X window ids.
class XDisplay {
 public:
  XDisplay();  // the display of $DISPLAY
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool has_window_manager();
  // _NET_WM_STATE_DEMANDS_ATTENTION in the window's state, or the urgency
  // bit of its WM_HINTS: whichever says the window asks for the user.
  bool demands_attention(unsigned long window);
  // Asks the window manager to activate the window, as a taskbar does.
  void activate(unsigned long window);
  // The window the window manager says is active.
  unsigned long active_window();
  // A plain window of this client, mapped: another program's.
  unsigned long open_window(const std::string& title);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::test
