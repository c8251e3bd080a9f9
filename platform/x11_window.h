#pragma once

// Inside the platform's X11 parts (x11_input, x11_frame): the X window
// behind an SDL window. Brings Xlib, so no other header includes it.

#include <SDL.h>
#include <X11/Xlib.h>

namespace platform {

// The X window of `window`, its connection and its attributes; false when it
// is not on X11.
bool XWindowOf(SDL_Window* window, ::Display*& display, ::Window& xwindow, XWindowAttributes* attributes = nullptr);

// Whether pixels of `visual` are red, green and blue bit fields, each
// channel's value its intensity: TrueColor, or DirectColor, to which SDL
// gives a colour map that is a straight ramp.
inline bool ColourFields(const Visual* visual) {
  return visual->c_class == TrueColor || visual->c_class == DirectColor;
}

}  // namespace platform
