/*
 * Builds an X11 event from a platform::ServerKeyEvent, wraps it in an SDL system window-manager
 * message and pushes it onto SDL's queue; a failed push is printed to stderr, not reported as a
 * test failure.
 */
#include "tests/support/server_events.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>

namespace support {

void PushServerEvent(const platform::ServerKeyEvent& event) {
  using Kind = platform::ServerKeyEvent::Kind;
  SDL_SysWMmsg message{};
  // The version stamp makes the message look like one SDL itself filled in.
  SDL_VERSION(&message.version);
  message.subsystem = SDL_SYSWM_X11;
  XEvent& x = message.msg.x11.event;
  x.xany.serial = event.serial;
  switch (event.kind) {
    case Kind::kPress:
    case Kind::kRelease:
      x.type = event.kind == Kind::kPress ? KeyPress : KeyRelease;
      x.xkey.keycode = event.keycode;
      x.xkey.time = event.time;
      break;
    case Kind::kKeymap:
      x.type = KeymapNotify;
      // Copying starts at index 1 in both arrays, so the first byte of key_vector stays zero from
      // the value-initialised message.
      std::copy(event.keymap.begin() + 1, event.keymap.end(), std::begin(x.xkeymap.key_vector) + 1);
      break;
    case Kind::kFocusIn:
      x.type = FocusIn;
      break;
    case Kind::kOther:
      // Any other kind goes out as FocusOut.
      x.type = FocusOut;
      break;
  }
  SDL_Event e{};
  e.type = SDL_SYSWMEVENT;
  e.syswm.msg = &message;
  if (SDL_PushEvent(&e) != 1) std::fprintf(stderr, "cannot push a server event: %s\n", SDL_GetError());
}

}  // namespace support
