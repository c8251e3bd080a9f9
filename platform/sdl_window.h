#pragma once

// The window both back ends draw into.

#include <SDL.h>

#include "platform/x11_input.h"

namespace platform {

// The window, and the video subsystem it holds open: made once SDL's video
// has started, it ends it when it goes.
class Window {
 public:
  explicit Window(SDL_Window* window) : window_(window), input_fd_(X11InputFd(window)) {
    if (window_) open_ = this;
  }
  ~Window() {
    if (open_ == this) open_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SDL_Window* get() const { return window_; }
  // The file descriptor its input arrives on (its X connection), looked up
  // once: waits ask for it every frame. -1 on a driver that has none.
  int input_fd() const { return input_fd_; }

  // The window open now; nullptr when there is none.
  static const Window* Open() { return open_; }

 private:
  SDL_Window* window_;
  int input_fd_;
  static inline const Window* open_ = nullptr;
};

}  // namespace platform
