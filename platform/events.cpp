#include "platform/events.h"

#include <SDL.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/x11_input.h"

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
    case SDL_SYSWMEVENT: {
      ServerKeyEvent server_event;
      if (e.syswm.msg == nullptr || !X11KeyEventOf(*e.syswm.msg, server_event)) break;
      for (const EventHandler& handler : Handlers()) {
        if (handler.server_key) handler.server_key(server_event);
      }
      break;
    }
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

// The first input descriptor a handler gives, -1 when there is none.
int InputFd() {
  for (const EventHandler& handler : Handlers()) {
    if (!handler.input_fd) continue;
    if (const int fd = handler.input_fd(); fd >= 0) return fd;
  }
  return -1;
}

// Reads what has come in on the display's connection; true when that made an
// event to handle.
bool InputArrived() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// Waits until `fd` has something to read or `timeout` ms have passed (-1: no
// limit). False when the connection has broken: nothing more will come.
bool WaitForInput(int fd, int timeout) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, timeout) < 0) {
    if (errno == EINTR) return true;
    throw RuntimeError(std::string("Waiting for system events failed: ") + std::strerror(errno));
  }
  return (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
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
    // With a display connection, the wait is on it directly. SDL's own wait
    // wakes itself by sending a message to the window over a second
    // connection; when the card then ends at once, that message can reach
    // the X server after the window is gone, and Xlib's default error handler
    // ends the process with exit code 1.
    const int fd = InputFd();
    if (fd >= 0 && InputArrived()) break;
    const int timeout = MsToNextDeadline();
    if (timeout == 0) break;  // a deadline has passed
    if (fd >= 0) {
      if (WaitForInput(fd, timeout)) continue;
      // The connection broke: reading it lets Xlib report that and end the
      // program; if it does not, this is no place to spin.
      if (InputArrived()) break;
      throw RuntimeError("Waiting for system events failed: the display's connection is broken");
    }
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
  // The display server's own events, each just before the SDL events made of
  // it: the keyboard reads the server's order of the keys from them.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  started = true;
}

}  // namespace platform
