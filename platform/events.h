#pragma once

// The main thread's system events: input from SDL's event queue, and the
// deadlines of the running timers. Key presses and timer ticks are counted when
// they are handled here, on the main thread; no other thread takes part.

namespace platform {

// Handles every pending event: the queued input and each timer deadline that
// has passed.
void PollSystem();
// Waits until an event arrives that was not there when events were last
// handled (returns at once if one has), then handles every pending event. A
// timer deadline that passes is such an event, as is any input.
void WaitSystem();

// Starts SDL's events (video starts with the display).
void StartEventsModule();

namespace detail {

// Whether the events module has started (timers need it to be waited on).
bool EventsStarted();

// What the pump hands on, defined by the keyboard and timer modules.
void HandleKeyEvent(int sdl_keycode, int sdl_scancode, bool pressed, bool repeat);
// Counts a tick for every deadline of a running timer that has passed.
void CountTimerTicks();
// Whole milliseconds, rounded up, until the next deadline of a running timer;
// 0 when one has passed and is not yet counted, -1 when no timer runs.
int MsToNextTimerDeadline();

}  // namespace detail

}  // namespace platform
