#pragma once

// What the platform asks the X server itself, beside SDL: the connection that
// a window's input arrives on, the keys that are down, a window's depth, and
// what its events say of the keys.

#include <SDL.h>

#include "platform/server_keys.h"

namespace platform {

// The file descriptor of the X connection of `window`; -1 when the window is
// not on X11.
int X11InputFd(SDL_Window* window);

// The keys that the X server has down now, with the place of that answer in
// the stream of events that SDL reads for `window`. False when the window is
// not on X11.
bool X11KeymapNow(SDL_Window* window, ServerKeymapAt& keymap);

// The X event that SDL passed on as `message`, as far as the keys go. False
// when it does not come from X11.
bool X11KeyEventOf(const SDL_SysWMmsg& message, ServerKeyEvent& event);

// The bits per pixel of `window` on the X server; 0 when it is not on X11.
// `colour_fields`, when given, tells whether its pixels are red, green and
// blue bit fields (TrueColor or DirectColor) rather than a palette.
int X11WindowDepth(SDL_Window* window, bool* colour_fields = nullptr);

}  // namespace platform
