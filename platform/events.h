#pragma once

// The main thread's system events (SDL's event queue): key presses and timer
// ticks are counted when they are handled here.

namespace platform {

// Handles every pending event.
void PollSystem();
// Waits until an event arrives that was not there when events were last
// handled (returns at once if one has), then handles every pending event.
void WaitSystem();

}  // namespace platform
