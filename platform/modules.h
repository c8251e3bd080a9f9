#pragma once

// Module start-up functions, called once each by InitPlatform in this order.
// Each module guards itself, so a second call does nothing.

namespace platform {

void StartObjectModule();    // object.cpp, text.cpp, list.cpp: built-in classes
void StartEmbeddedModule();  // embedded.cpp
void StartRandomModule();    // random.cpp
void StartEventsModule();    // events.cpp, keyboard.cpp: SDL events; waits to the millisecond
void StartTimerModule();     // timer.cpp
void StartGraphicsModule();  // graphics.cpp, image.cpp, pixmap.cpp: back end and PNG loader
void StartFontModule();      // font.cpp: FreeType, registers the default font's files

}  // namespace platform
