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
  // Whatever the caller's session holds stays out: no X or Wayland display,
  // and no D-Bus session bus. SDL connects to the bus whenever it starts;
  // libdbus, given no address, would look for one through the X display
  // (starting dbus-launch) and leak when that fails. /dev/null is no socket:
  // no bus ever answers there.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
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
