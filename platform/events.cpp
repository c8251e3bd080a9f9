#include "platform/events.h"

#include <SDL.h>

#include <atomic>
#include <string>

#include "platform/modules.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// Written once at start-up, read by the timers' threads.
std::atomic<std::uint32_t> tick_event_type{0};

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      detail::HandleKeyEvent(e.key.keysym.sym, e.key.keysym.scancode, e.type == SDL_KEYDOWN,
                             e.key.repeat != 0);
      break;
    default:
      // Close requests (SDL_QUIT, the window's close event) end nothing: only
      // the program decides when it ends.
      if (e.type == tick_event_type.load(std::memory_order_relaxed) && e.type != 0) {
        detail::CountTimerTick(e.user.code);
      }
      break;
  }
}

}  // namespace

std::uint32_t detail::TimerTickEventType() { return tick_event_type.load(std::memory_order_relaxed); }

void PollSystem() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void WaitSystem() {
  // Every handling empties the queue, so whatever SDL_WaitEvent finds arrived
  // after the last handling.
  SDL_Event e;
  if (!SDL_WaitEvent(&e)) {
    throw RuntimeError(std::string("Waiting for system events failed: ") + SDL_GetError());
  }
  HandleEvent(e);
  PollSystem();
}

void StartEventsModule() {
  static bool started = false;
  if (started) return;
  // Video is started by the display; events and timers work without it.
  // SDL's timers and delays already have 1 ms resolution here.
  // Ctrl+C and SIGTERM end the process as usual; SDL would turn them into quit
  // requests, which the card ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    throw RuntimeError(std::string("Cannot start the system events: ") + SDL_GetError());
  }
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) {
    throw RuntimeError("Cannot register the timer tick event: no user event types left");
  }
  tick_event_type.store(type, std::memory_order_relaxed);
  started = true;
}

}  // namespace platform
