/*
 * Talks to the X server through Xlib on a connection of its own, opened by the constructor and
 * closed by the destructor. Property reads share one helper that returns an empty list both for a
 * missing property and for a failed read, so callers cannot tell these apart. Activation is only a
 * message to the root window; its effect shows in later reads, once the window manager has acted
 * on it.
 */
#include "tests/attention/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <vector>

namespace quorvane::test {

struct XDisplay::Impl {
  Display* display = nullptr;

  Atom atom(const char* name) const { return XInternAtom(display, name, False); }

  // The 32-bit items of a window's property, none when it has none.
  std::vector<unsigned long> items(Window window, const char* property, Atom type) const {
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length of 1024 counts 32-bit units, so longer properties are cut there. A property of
    // another type comes back with a count of 0.
    if (XGetWindowProperty(display, window, atom(property), 0, 1024, False, type, &actual_type, &format, &count, &after,
                           &data) != Success ||
        data == nullptr) {
      return {};
    }
    std::vector<unsigned long> out;
    if (format == 32) {
      // Xlib stores format 32 items as C longs, 8 bytes each on 64-bit Linux, so a cast to a
      // 32-bit type would misread them.
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      out.assign(longs, longs + count);
    }
    XFree(data);
    return out;
  }
};

XDisplay::XDisplay() : impl_(std::make_unique<Impl>()) {
  impl_->display = XOpenDisplay(nullptr);
  // A throwing constructor skips the destructor, so XCloseDisplay never gets a null display.
  if (impl_->display == nullptr) throw std::runtime_error("cannot open the X display of $DISPLAY");
}

XDisplay::~XDisplay() { XCloseDisplay(impl_->display); }

bool XDisplay::has_window_manager() {
  return !impl_->items(DefaultRootWindow(impl_->display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

bool XDisplay::demands_attention(unsigned long window) {
  const Atom demands = impl_->atom("_NET_WM_STATE_DEMANDS_ATTENTION");
  for (const unsigned long state : impl_->items(window, "_NET_WM_STATE", XA_ATOM)) {
    if (state == demands) return true;
  }
  bool urgent = false;
  if (XWMHints* hints = XGetWMHints(impl_->display, window)) {
    urgent = (hints->flags & XUrgencyHint) != 0;
    XFree(hints);
  }
  return urgent;
}

void XDisplay::activate(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = impl_->atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager or taskbar: the user's own request
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(impl_->display, DefaultRootWindow(impl_->display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // XSendEvent only queues the message; without a flush it could wait here until the next request
  // that needs a reply.
  XFlush(impl_->display);
}

unsigned long XDisplay::active_window() {
  const auto active = impl_->items(DefaultRootWindow(impl_->display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active.front();
}

unsigned long XDisplay::open_window(const std::string& title) {
  Display* display = impl_->display;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 300, 0, 0,
                                            WhitePixel(display, DefaultScreen(display)));
  XStoreName(display, window, title.c_str());
  XMapWindow(display, window);
  // Waits until the server has handled the requests, so other clients can use the id; the window
  // manager may still be at work on the window.
  XSync(display, False);
  return window;
}

}  // namespace quorvane::test
