#pragma once

// The main thread's system events: input from SDL's event queue, and the
// deadlines of the running timers. Key presses and timer ticks are counted when
// they are handled here, on the main thread; no other thread takes part. The
// modules that count them sign up here when they start.

#include "platform/server_keys.h"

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

// What a module hands the events: the keys to it, and the deadlines it keeps.
// Members it has no use for stay nullptr.
struct EventHandler {
  // A key went down or up (SDL's key code and scancode).
  void (*key)(int sdl_keycode, int sdl_scancode, bool pressed, bool repeat) = nullptr;
  // An event of the display's server, just before the key events that SDL
  // makes of it.
  void (*server_key)(const ServerKeyEvent& event) = nullptr;
  // Counts every deadline that has passed.
  void (*count_deadlines)() = nullptr;
  // Whole milliseconds, rounded up, until the next deadline; 0 when one has
  // passed and is not yet counted, -1 when there is none.
  int (*ms_to_next_deadline)() = nullptr;
  // The file descriptor the module's input arrives on (the display's
  // connection), -1 while it has none. Waits watch it themselves.
  int (*input_fd)() = nullptr;
};
// Signs a module up, once, when it starts.
void AddEventHandler(const EventHandler& handler);

namespace detail {

// Whether the events module has started (timers need it to be waited on).
bool EventsStarted();

}  // namespace detail

}  // namespace platform
