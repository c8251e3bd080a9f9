#pragma once

// The window both back ends draw into.

#include <SDL.h>

namespace platform {

// The window, and the video subsystem it holds open: made once SDL's video
// has started, it ends it when it goes.
class Window {
 public:
  explicit Window(SDL_Window* window) : window_(window) {}
  ~Window() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  SDL_Window* window_;
};

}  // namespace platform
