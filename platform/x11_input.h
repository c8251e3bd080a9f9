#pragma once

// What the platform asks the X server itself, beside SDL: the connection that
// a window's input arrives on, the keys that are down, and a window's depth.

#include <SDL.h>

namespace platform {

// The file descriptor of the X connection of `window`; -1 when the window is
// not on X11.
int X11InputFd(SDL_Window* window);

// Tells SDL, through the window's event queue, of every key that the X server
// has down now: SDL sees a key go down only in a window of its own that has
// the focus, so a key held since before would come first as an auto-repeat
// that looks like a fresh press, and its release would be dropped. The
// presses reach SDL when it next reads its events. False when the window is
// not on X11.
bool X11ReportKeysDown(SDL_Window* window);

// The bits per pixel of `window` on the X server; 0 when it is not on X11.
int X11WindowDepth(SDL_Window* window);

}  // namespace platform
