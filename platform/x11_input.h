#pragma once

// What the platform asks the X server itself, beside SDL.

#include <SDL.h>

namespace platform {

// The bits per pixel of `window` on the X server; 0 when it is not on X11.
int X11WindowDepth(SDL_Window* window);

}  // namespace platform
