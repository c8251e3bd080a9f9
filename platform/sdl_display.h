#pragma once

// SDL's video: the window, and the back end that draws into it.

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/server_keys.h"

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

// The keys that the display's server has down now, with the place of that
// answer among the events it sends; false where the server cannot be asked.
bool DisplayKeymapNow(ServerKeymapAt& keymap);

}  // namespace platform
