#include "platform/x11_input.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// The X connection and window of `window`; nullptr when it is not on X11.
::Display* XConnectionOf(SDL_Window* window, ::Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xwindow != nullptr) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

int X11WindowDepth(SDL_Window* window) {
  ::Window xwindow = 0;
  ::Display* display = XConnectionOf(window, &xwindow);
  XWindowAttributes attributes{};
  if (display == nullptr || XGetWindowAttributes(display, xwindow, &attributes) == 0) return 0;
  return attributes.depth;
}

int X11InputFd(SDL_Window* window) {
  ::Display* display = XConnectionOf(window, nullptr);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

bool X11ReportKeysDown(SDL_Window* window) {
  ::Window xwindow = 0;
  ::Display* display = XConnectionOf(window, &xwindow);
  if (display == nullptr) return false;
  char keys[32];
  XQueryKeymap(display, keys);
  // Each key down becomes a press at the head of the window's own queue, read
  // by SDL as it reads the server's: SDL maps it to a key as it maps the real
  // ones, and then takes its auto-repeat as repeats and its release as one.
  constexpr int kFirstKeycode = 8;  // X keycodes start here
  for (int keycode = kFirstKeycode; keycode < 256; ++keycode) {
    if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
    XEvent press{};
    press.xkey.type = KeyPress;
    press.xkey.display = display;
    press.xkey.window = xwindow;
    press.xkey.root = DefaultRootWindow(display);
    press.xkey.time = CurrentTime;
    press.xkey.keycode = static_cast<unsigned>(keycode);
    press.xkey.same_screen = True;
    XPutBackEvent(display, &press);
  }
  return true;
}

}  // namespace platform
