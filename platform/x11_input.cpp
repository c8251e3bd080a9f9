/*
 * Finds the X11 display and window behind an SDL window through SDL's window-manager info, then
 * answers questions from them. These cover the window's depth and visual class, the connection's
 * file descriptor, and the server's keymap with the request serial that places it among events. It
 * also reads the key facts that an X event forwarded by SDL carries. Each query reports false, 0
 * or -1 when the window or message does not come from X11.
 */
#include "platform/x11_input.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "platform/x11_window.h"

namespace platform {

// info.version must be filled before SDL_GetWindowWMInfo is called. When attributes is null,
// success needs only the X11 subsystem.
bool XWindowOf(SDL_Window* window, ::Display*& display, ::Window& xwindow, XWindowAttributes* attributes) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return attributes == nullptr || XGetWindowAttributes(display, xwindow, attributes) != 0;
}

int X11WindowDepth(SDL_Window* window, bool* colour_fields) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  XWindowAttributes attributes{};
  if (!XWindowOf(window, display, xwindow, &attributes)) return 0;
  // The visual's class is reported only when the caller asks for it.
  if (colour_fields != nullptr) *colour_fields = ColourFields(attributes.visual);
  return attributes.depth;
}

int X11InputFd(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  return XWindowOf(window, display, xwindow) ? ConnectionNumber(display) : -1;
}

bool X11KeymapNow(SDL_Window* window, ServerKeymapAt& keymap) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, display, xwindow)) return false;
  // Only the main thread uses this connection: the query is the next
  // request, and each event carries the last request handled before it.
  keymap.serial = NextRequest(display);
  char keys[32];
  XQueryKeymap(display, keys);
  std::copy(std::begin(keys), std::end(keys), keymap.keymap.begin());
  return true;
}

bool X11KeyEventOf(const SDL_SysWMmsg& message, ServerKeyEvent& event) {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = message.msg.x11.event;
  // The event is cleared first, so fields that do not belong to its kind stay zero. Unrecognised X
  // types still return true, as kOther.
  event = {};
  event.serial = x.xany.serial;
  switch (x.type) {
    case KeyPress:
    case KeyRelease:
      event.kind = x.type == KeyPress ? ServerKeyEvent::Kind::kPress : ServerKeyEvent::Kind::kRelease;
      event.keycode = x.xkey.keycode;
      event.time = x.xkey.time;
      break;
    case KeymapNotify:
      event.kind = ServerKeyEvent::Kind::kKeymap;
      // Its first byte (key codes 0 to 7, which no key has) is not sent.
      std::copy(std::begin(x.xkeymap.key_vector) + 1, std::end(x.xkeymap.key_vector), event.keymap.begin() + 1);
      break;
    case FocusIn:
      event.kind = ServerKeyEvent::Kind::kFocusIn;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace platform
