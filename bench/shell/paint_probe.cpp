// Starts a program and watches the X display for its window: prints, as one
// JSON line, how long after exec the window was mapped and how long until
// its first frame that is not a single colour, then waits for the program
// to end. Usage: quillby-paint-probe <window title> <timeout ms> <program> [args...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it passes our environment, DISPLAY included, on to
// the child.
extern char** environ;

namespace {

// The monotonic clock does not jump when the wall clock is set, so differences are true durations.
// 2 s and 500,000,000 ns give 2500.0.
double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Returns an empty string when the property is missing or the window has gone. The length of 256
// counts 32-bit units, so at most 1024 bytes of title are read.
std::string windowTitle(Display* display, Window window) {
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// The managed client windows, as the window manager lists them.
std::vector<Window> clientWindows(Display* display) {
  const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 1024, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands out 32-bit properties as an array of longs, even where a long has 64 bits, so
    // reading them as 32-bit integers would split the ids.
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    windows.assign(ids, ids + count);
    XFree(data);
  }
  return windows;
}

// Xlib's default handler ends the process on a protocol error. A window may vanish between being
// listed and being queried, so the error is dropped and the failed call's return value is checked
// instead.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Samples every second column and row against the top-left pixel: for 480 by 800 that is at most
// 96,000 of 384,000 pixels.
bool isSingleColour(XImage* image) {
  const unsigned long first = XGetPixel(image, 0, 0);
  for (int y = 0; y < image->height; y += 2) {
    for (int x = 0; x < image->width; x += 2) {
      if (XGetPixel(image, x, y) != first) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <window title> <timeout ms> <program> [args...]\n", argv[0]);
    return 2;
  }
  const std::string wanted = argv[1];
  const double timeoutMs = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(&ignoreErrors);

  // Taken before the spawn, so the cost of starting the process is part of both figures.
  const double started = nowMs();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[3]);
    return 2;
  }

  Window window = 0;
  // Both stay -1 in the output if the event was not seen before the timeout.
  double mappedMs = -1;
  double paintMs = -1;
  while (nowMs() - started < timeoutMs) {
    // Once found, the window is kept and its title is not checked again, so a later title change
    // does no harm.
    if (!window) {
      for (const Window candidate : clientWindows(display)) {
        if (windowTitle(display, candidate) == wanted) window = candidate;
      }
    }
    if (window) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        // Set only on the first viewable round; later rounds wait for the paint. Both times are
        // when the poll noticed, not the event itself.
        if (mappedMs < 0) mappedMs = nowMs() - started;
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image) {
          const bool blank = isSingleColour(image);
          // Freed before the branch, so leaving the loop does not leak the image.
          XDestroyImage(image);
          if (!blank) {
            paintMs = nowMs() - started;
            break;
          }
        }
      }
    }
    usleep(4000);
  }
  std::printf("{\"pid\":%d,\"mappedMs\":%.1f,\"firstPaintMs\":%.1f}\n", pid, mappedMs, paintMs);
  // Flushed before the wait, so a reader on a pipe gets the figures and the pid while the program
  // still runs.
  std::fflush(stdout);
  XCloseDisplay(display);
  int status = 0;
  waitpid(pid, &status, 0);
  return 0;
}
