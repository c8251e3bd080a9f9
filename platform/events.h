#pragma once

// The main thread's system events (SDL's event queue): key presses and timer
// ticks are counted when they are handled here.

#include <cstdint>

namespace platform {

// Handles every pending event.
void PollSystem();
// Waits until an event arrives that was not there when events were last
// handled (returns at once if one has), then handles every pending event.
void WaitSystem();

namespace detail {

// The event type of timer ticks; a tick carries its timer's id in user.code.
std::uint32_t TimerTickEventType();

// What the pump hands on, defined by the keyboard and timer modules.
void HandleKeyEvent(int sdl_keycode, int sdl_scancode, bool pressed, bool repeat);
void CountTimerTick(int timer_id);

}  // namespace detail

}  // namespace platform
