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

}  // namespace platform
