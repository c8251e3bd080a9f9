/*
 * Starts each platform module once, object model first and fonts last; any later call returns at
 * once.
 */
#include "platform/platform.h"

namespace platform {

void InitPlatform() {
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModule();
  StartTextModule();
  StartListModule();
  StartEmbeddedModule();
  StartEventsModule();
  StartKeyboardModule();
  StartTimerModule();
  StartGraphicsModule();
  StartFontModule();
}

}  // namespace platform
