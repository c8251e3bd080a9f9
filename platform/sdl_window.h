#pragma once

// The window both back ends draw into.

#include <SDL.h>

namespace platform {

// The window, and the video subsystem it holds open: made once SDL's video
// has started, it ends it when it goes.
class Window {
 public:
  explicit Window(SDL_Window* window) : window_(window) {
    if (window_) open_ = window_;
  }
  ~Window() {
    if (open_ == window_) open_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SDL_Window* get() const { return window_; }

  // The window open now; nullptr when there is none.
  static SDL_Window* Open() { return open_; }

 private:
  SDL_Window* window_;
  static inline SDL_Window* open_ = nullptr;
};

}  // namespace platform
