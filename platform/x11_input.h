#pragma once

// What the platform asks the X server itself, beside SDL: the connection that
// a window's input arrives on, and a window's depth.

#include <SDL.h>

namespace platform {

// The file descriptor of the X connection of `window`; -1 when the window is
// not on X11.
int X11InputFd(SDL_Window* window);

// The bits per pixel of `window` on the X server; 0 when it is not on X11.
int X11WindowDepth(SDL_Window* window);

}  // namespace platform
