#include "tests/support/display.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/graphics.h"

namespace support {

void UseWindowlessDisplay() {
  setenv("SDL_VIDEODRIVER", kWindowlessVideoDriver, 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::string BackendName() {
  const platform::Backend* backend = platform::CurrentBackend();
  return backend != nullptr ? backend->Name() : "none";
}

std::string DisplayLabel() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return std::string(driver != nullptr ? driver : "?") + "/" + BackendName();
}

}  // namespace support
