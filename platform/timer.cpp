#include "platform/timer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/events.h"
#include "platform/modules.h"
#include "platform/runtime.h"

namespace platform {

namespace {

constexpr TypeDescription kTTimerType{"TTimer", nullptr, 0};

// A running timer. Ticks name their timer by its id, never reused, so a tick
// still queued when its timer stops or goes away is simply dropped.
struct Running {
  int id;
  SDL_TimerID system_timer;
  TTimer* timer;
};

std::vector<Running>& RunningTimers() {
  static std::vector<Running> running;
  return running;
}

int next_id = 1;

// Runs on SDL's timer thread: it only posts the tick to the main thread.
Uint32 PostTick(Uint32 interval, void* param) {
  SDL_Event e{};
  e.type = detail::TimerTickEventType();
  e.user.code = static_cast<Sint32>(reinterpret_cast<std::intptr_t>(param));
  SDL_PushEvent(&e);
  return interval;
}

void Stop(TTimer& timer) {
  if (timer.id == 0) return;
  auto& running = RunningTimers();
  auto it = std::find_if(running.begin(), running.end(), [&](const Running& r) { return r.id == timer.id; });
  if (it != running.end()) {
    SDL_RemoveTimer(it->system_timer);
    running.erase(it);
  }
  timer.id = 0;
}

void StopAllTimers() {
  while (!RunningTimers().empty()) Stop(*RunningTimers().back().timer);
}

TTimer& Checked(const Ref<TTimer>& timer, const char* operation) {
  if (timer.IsNull()) throw RuntimeError(std::string(operation) + ": the timer is the Null object");
  return *timer;
}

// Tick counts wrap like the system's counters instead of overflowing.
std::int32_t Plus(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}
std::int32_t Minus(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

constinit const ClassRecord TTimerClass =
    ObjectSubclassRecord(&kTTimerType, sizeof(TTimer), TTimer::New, TTimer::Delete);

int TTimer::New(Object* self) { return NewInstance<TTimer>(self, TTimerClass); }

int TTimer::Delete(Object* self) {
  Stop(*static_cast<TTimer*>(self));
  return DeleteInstance<TTimer>(self);
}

void detail::CountTimerTick(int timer_id) {
  for (const Running& r : RunningTimers()) {
    if (r.id == timer_id) {
      r.timer->ticks = Plus(r.timer->ticks, 1);
      return;
    }
  }
}

Ref<TTimer> CreateTimer(float hz, const Ref<Object>& event) {
  // Period 1000 / hz in whole milliseconds; no timer below 1 ms or beyond
  // what the system counts.
  const double period = std::floor(1000.0 / static_cast<double>(hz));
  if (!(hz > 0.0f) || !(period >= 1.0) || period > INT32_MAX) return Ref<TTimer>();
  if (detail::TimerTickEventType() == 0) return Ref<TTimer>();  // events not started

  Ref<TTimer> timer = NewObject<TTimer>(TTimerClass);
  timer->period_ms = static_cast<int>(period);
  timer->event = event;
  const int id = next_id;
  next_id = next_id == INT32_MAX ? 1 : next_id + 1;
  const SDL_TimerID system_timer = SDL_AddTimer(static_cast<Uint32>(timer->period_ms), PostTick,
                                                reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  if (system_timer == 0) return Ref<TTimer>();
  timer->id = id;
  RunningTimers().push_back({id, system_timer, timer.get()});
  return timer;
}

int WaitTimer(const Ref<TTimer>& timer) {
  TTimer& t = Checked(timer, "WaitTimer");
  // Wait for an event first even when ticks were counted since the last wait
  // (by a key poll): the wait ends with the next event, not before.
  while (true) {
    if (t.id == 0 && t.ticks == t.ticks_waited) {
      throw RuntimeError("WaitTimer: the timer is stopped and will never tick");
    }
    if (t.id != 0) WaitSystem();
    if (t.ticks != t.ticks_waited) break;
  }
  const std::int32_t ticks = Minus(t.ticks, t.ticks_waited);
  t.ticks_waited = t.ticks;
  return ticks;
}

void StopTimer(const Ref<TTimer>& timer) { Stop(Checked(timer, "StopTimer")); }

int TimerTicks(const Ref<TTimer>& timer) { return Checked(timer, "TimerTicks").ticks; }

void StartTimerModule() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterType(&TTimerClass);
  AddExitHandler(StopAllTimers);
}

}  // namespace platform
