#pragma once

// X server events pushed into SDL's queue as SDL passes them on (a system
// window-manager event each), for the platform to read the server's order of
// the keys from when it next pumps events. Kept apart from the tests: Xlib's
// macros do not mix with GoogleTest's names.

#include "platform/server_keys.h"

namespace support {

// One event of the server, carrying the serial and, for a key, its key code
// and time, or the keymap.
void PushServerEvent(const platform::ServerKeyEvent& event);

}  // namespace support
