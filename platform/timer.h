#pragma once

// Periodic timers whose ticks reach the main thread as system events. Tick n
// of a timer is due at its start + n periods on the monotonic clock, and is
// counted when the main thread next handles its events after that deadline.

#include <cstdint>

#include "object.h"

namespace platform {

class TTimer final : public Object {
 public:
  int period_ms = 0;
  std::int32_t ticks = 0;         // counted on the main thread
  std::int32_t ticks_waited = 0;  // ticks already returned by WaitTimer
  bool running = false;
  std::int64_t next_deadline = 0;  // monotonic nanoseconds, while running

  static int New(Object* self);
  static int Delete(Object* self);
};

extern const ClassRecord TTimerClass;

// TTimer.Create: a periodic timer of period 1000 / hz whole milliseconds; the
// Null object when the system cannot make one. Its ticks are only counted:
// `event` is taken for the call's shape, and no tick emits it.
Ref<TTimer> CreateTimer(float hz, const Ref<Object>& event = Ref<Object>());
// TTimer.Wait: waits for a system event that arrived after the events were
// last handled, handles all pending events, and repeats until at least one
// tick of `timer` was counted since the previous wait; gives those ticks.
int WaitTimer(const Ref<TTimer>& timer);
// TTimer.Stop: the timer ticks no more.
void StopTimer(const Ref<TTimer>& timer);
int TimerTicks(const Ref<TTimer>& timer);

// Registers TTimer and signs up for the events, which count the ticks; the
// running timers stop when the program ends.
void StartTimerModule();

namespace detail {

// The monotonic clock the deadlines are kept on, in nanoseconds. Tests put in
// their own before making timers; nullptr gives back the system's.
using MonotonicClock = std::int64_t (*)();
void SetTimerClock(MonotonicClock clock);

// Whole milliseconds, rounded up, until the next deadline of a running timer;
// 0 when one has passed and is not yet counted, -1 when no timer runs.
int MsToNextTimerDeadline();

}  // namespace detail

}  // namespace platform
