#pragma once

// SDL's video: the window, and the back end that draws into it.

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// The display to open: `fullscreen` covers the screen at the nearest mode,
// the scene scaled to fit with its aspect kept.
struct DisplayRequest {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  int hertz = 0;
};

// Which back end draws. kAutomatic is what the program always gets; tests
// and benchmarks force one of the others.
enum class BackendChoice { kAutomatic, kGpu, kCpu };
void ForceBackend(BackendChoice choice);

// Opens the window and the back end that fits it; nullptr with the reason in
// `why` when it cannot: no display that anybody can see (never SDL's
// window-less drivers unless SDL_VIDEODRIVER names them), or too few colours.
std::unique_ptr<Backend> OpenBackend(const DisplayRequest& request, std::string& why);

// The file descriptor that the open window's input arrives on (its X
// connection); -1 with no window open, or on a driver that has none.
int DisplayInputFd();

// The SDL scancodes of the keys that the display's server has down and SDL
// never saw go down: held since before the window opened or got the focus.
// SDL is told of them on the way, so that it reports their auto-repeat as
// repeats, and their release. Empty where the server cannot be asked.
std::vector<int> KeysDownUnseen();

}  // namespace platform
