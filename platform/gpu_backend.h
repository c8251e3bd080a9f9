#pragma once

// The GPU back end: SDL_Renderer draws the display, on graphics hardware.

#include <memory>

#include "platform/backend.h"
#include "platform/sdl_window.h"

namespace platform {

// Draws into `window` with `renderer`, which was made for it; owns both.
std::unique_ptr<Backend> MakeGpuBackend(std::unique_ptr<Window> window, SDL_Renderer* renderer);

}  // namespace platform
