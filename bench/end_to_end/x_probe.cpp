// Measures what the user sees of a window, from outside the process, as
// another client of the same X server.
//
//   x_probe startup -- PROGRAM [ARGS...]
//     Starts PROGRAM and prints "SECONDS RESIDENT_KIB CPU_SECONDS": the time
//     until its window first shows painted widgets, its resident size then
//     and the processor time its threads had used by then (which other
//     processes on the machine do not stretch as they stretch the time).
//     The program is ended afterwards.
//   x_probe stall WINDOW_ID
//     Pings the window's UI thread (_NET_WM_PING, which the toolkit answers
//     from its event loop) every 2 ms until SIGTERM, then prints
//     "LONGEST_MS MEDIAN_MS PINGS".
//   x_probe memory-files PID
//     Until SIGTERM, looks every 5 ms at the memory files the process
//     holds open (a body held in one would not show in its resident size),
//     then prints the largest total seen, in KiB.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/memory_status.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

volatile sig_atomic_t stop_requested = 0;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

DisplayPtr open_display() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    throw std::runtime_error("cannot open the X display");
  }
  return display;
}

double millis(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Waits for the next event, up to `limit`; false on time-out or a signal.
bool next_event(Display* display, XEvent& event, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || stop_requested) {
      return false;
    }
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    poll(&watched, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

class Pinger {
 public:
  Pinger(Display* display, Window window)
      : display_(display),
        window_(window),
        protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
        ping_(XInternAtom(display, "_NET_WM_PING", False)) {
    // The answer goes to the root window, to whoever watches its substructure.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
  }

  // The round trip of one ping; nullopt when unanswered within `limit`.
  std::optional<Clock::duration> ping(std::chrono::milliseconds limit) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = ++serial_;
    event.xclient.data.l[2] = static_cast<long>(window_);
    const auto sent = Clock::now();
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
    XEvent answer{};
    while (next_event(display_, answer, limit)) {
      if (answer.type == ClientMessage && answer.xclient.message_type == protocols_ &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping_ && answer.xclient.data.l[1] == serial_) {
        return Clock::now() - sent;
      }
    }
    return std::nullopt;
  }

 private:
  Display* display_;
  Window window_;
  Atom protocols_;
  Atom ping_;
  long serial_ = 0;
};

int stall(Window window) {
  DisplayPtr display = open_display();
  Pinger pinger(display.get(), window);
  std::vector<double> trips;
  while (!stop_requested) {
    if (const auto trip = pinger.ping(10s)) {
      trips.push_back(millis(*trip));
    }
    std::this_thread::sleep_for(2ms);
  }
  if (trips.empty()) {
    std::printf("nan nan 0\n");
    return 1;
  }
  std::vector<double> sorted = trips;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%.3f %.3f %zu\n", sorted.back(), sorted[sorted.size() / 2], sorted.size());
  return 0;
}

std::optional<long> window_pid(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
          Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<long> pid;
  if (items == 1 && format == 32) {
    pid = *reinterpret_cast<long*>(data);
  }
  XFree(data);
  return pid;
}

// Painted once the band of the buttons (texts, frames, anti-aliased glyphs)
// shows more than a handful of colours; an unpainted window is one colour.
bool looks_painted(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return false;
  }
  const int width = std::min(attributes.width, 917);
  const int height = std::min(attributes.height, 116);
  std::unique_ptr<XImage, ImageDestroyer> image(XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                                          static_cast<unsigned>(height), AllPlanes, ZPixmap));
  if (!image) {
    return false;
  }
  std::set<unsigned long> colours;
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      colours.insert(XGetPixel(image.get(), x, y));
      if (colours.size() > 16) {
        return true;
      }
    }
  }
  return false;
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

// The processor time of every thread of `pid` so far, from the scheduler's
// own nanosecond count.
double cpu_seconds(pid_t pid) {
  std::uint64_t nanos = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    std::uint64_t on_cpu = 0;
    if (schedstat >> on_cpu) nanos += on_cpu;
  }
  return static_cast<double>(nanos) / 1e9;
}

int startup(char** command) {
  DisplayPtr display = open_display();
  XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);
  XSync(display.get(), False);
  const auto started = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  if (child < 0) {
    throw std::runtime_error("cannot start the program");
  }
  std::optional<Window> window;
  XEvent event{};
  while (!window && next_event(display.get(), event, 30s)) {
    if (event.type == MapNotify && window_pid(display.get(), event.xmap.window) == child) {
      window = event.xmap.window;
    }
  }
  int status = 1;
  if (window) {
    while (!looks_painted(display.get(), *window) && Clock::now() - started < 30s) {
      std::this_thread::sleep_for(500us);
    }
    const double seconds = millis(Clock::now() - started) / 1000.0;
    std::printf("%.4f %ld %.4f\n", seconds, resident_kib(child), cpu_seconds(child));
    status = 0;
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return status;
}

}  // namespace

int memory_files(const std::string& pid) {
  const quorvane::bench::MemoryFilePeak peak(pid);
  while (!stop_requested) {
    std::this_thread::sleep_for(5ms);
  }
  std::printf("%zu\n", peak.peak_kib());
  return 0;
}

int main(int argc, char* argv[]) {
  struct sigaction on_term {};
  on_term.sa_handler = [](int) { stop_requested = 1; };
  sigaction(SIGTERM, &on_term, nullptr);
  sigaction(SIGINT, &on_term, nullptr);
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stall" && argc == 3) {
      return stall(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    }
    if (mode == "startup" && argc > 3 && std::string(argv[2]) == "--") {
      return startup(argv + 3);
    }
    if (mode == "memory-files" && argc == 3) {
      return memory_files(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: x_probe startup -- PROGRAM [ARGS...] | x_probe stall WINDOW_ID | "
                 "x_probe memory-files PID\n");
    return 2;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "x_probe: %s\n", failure.what());
    return 1;
  }
}
