#pragma once

// The CPU back end's frames on an X window that SDL gives no pixels: SDL
// knows no pixel format for some visuals (30-bit deep colour), so
// the frames are converted into the visual's own and put on the window with
// Xlib.

#include <SDL.h>

#include <memory>

#include "platform/cpu_backend.h"
#include "platform/sdl_window.h"

namespace platform {

// The pixels of `window`, put on it with Xlib (MIT-SHM where the server
// offers it); the FrameTarget then owns the window. nullptr, the window left
// as it was, when the window is not on X11 or its visual's pixels are not
// such bit fields in 32 bits.
std::unique_ptr<FrameTarget> MakeX11Frame(std::unique_ptr<Window>& window);

}  // namespace platform
