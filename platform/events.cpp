#include "platform/events.h"

#include <SDL.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace platform {

namespace {

bool started = false;

std::vector<EventHandler>& Handlers() {
  static std::vector<EventHandler> handlers;
  return handlers;
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      for (const EventHandler& handler : Handlers()) {
        if (handler.key) {
          handler.key(e.key.keysym.sym, e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        }
      }
      break;
    default:
      // Close requests (SDL_QUIT, the window's close event) end nothing: only
      // the program decides when it ends.
      break;
  }
}

// The nearest deadline of all, as EventHandler::ms_to_next_deadline gives one.
int MsToNextDeadline() {
  int nearest = -1;
  for (const EventHandler& handler : Handlers()) {
    if (!handler.ms_to_next_deadline) continue;
    const int ms = handler.ms_to_next_deadline();
    if (ms >= 0 && (nearest < 0 || ms < nearest)) nearest = ms;
  }
  return nearest;
}

}  // namespace

void AddEventHandler(const EventHandler& handler) { Handlers().push_back(handler); }

bool detail::EventsStarted() { return started; }

void PollSystem() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  for (const EventHandler& handler : Handlers()) {
    if (handler.count_deadlines) handler.count_deadlines();
  }
}

void WaitSystem() {
  // Every handling empties the queue and counts every passed deadline, so
  // whatever is found here arrived after the last handling. The wait is for
  // input with a time-out at the next deadline: ticks need no thread of their
  // own, and nothing but the main thread touches the display connection.
  while (true) {
    const int timeout = MsToNextDeadline();
    if (timeout == 0) break;  // a deadline has passed
    SDL_Event e;
    if (timeout < 0) {
      if (!SDL_WaitEvent(&e)) {
        throw RuntimeError(std::string("Waiting for system events failed: ") + SDL_GetError());
      }
      HandleEvent(e);
      break;
    }
    // Rounded up, the time-out ends at or after the deadline; when it ends a
    // little early all the same, the loop waits the rest.
    if (SDL_WaitEventTimeout(&e, timeout)) {
      HandleEvent(e);
      break;
    }
  }
  PollSystem();
}

void StartEventsModule() {
  if (started) return;
  // Video is started by the display; events and timers work without it.
  // Waits with time-outs and delays already have 1 ms resolution here.
  // Ctrl+C and SIGTERM end the process as usual; SDL would turn them into quit
  // requests, which the card ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A write to a display connection that has gone away must fail, so that
  // Xlib reports it (its message, exit code 1), not end the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    throw RuntimeError(std::string("Cannot start the system events: ") + SDL_GetError());
  }
  started = true;
}

}  // namespace platform
