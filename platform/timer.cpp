#include "platform/timer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/events.h"
#include "platform/runtime.h"

namespace platform {

namespace {

constexpr TypeDescription kTTimerType{"TTimer", nullptr, 0};
constexpr std::int64_t kNsPerMs = 1'000'000;

detail::MonotonicClock clock_now = MonotonicNanoseconds;

// The running timers. Stopping or freeing a timer takes it off, and ticks are
// counted only from here, so no tick of a stopped or freed timer is counted.
std::vector<TTimer*>& RunningTimers() {
  static std::vector<TTimer*> running;
  return running;
}

void Stop(TTimer& timer) {
  if (!timer.running) return;
  std::erase(RunningTimers(), &timer);
  timer.running = false;
}

void StopAllTimers() {
  while (!RunningTimers().empty()) Stop(*RunningTimers().back());
}

TTimer& Checked(const Ref<TTimer>& timer, const char* operation) {
  if (timer.IsNull()) throw RuntimeError(std::string(operation) + ": the timer is the Null object");
  return *timer;
}

// Tick counts wrap like the system's counters instead of overflowing.
std::int32_t Plus(std::int32_t a, std::uint64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t Minus(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Counts a tick for every deadline of a running timer that has passed.
void CountTimerTicks() {
  const std::int64_t now = clock_now();
  for (TTimer* t : RunningTimers()) {
    if (now < t->next_deadline) continue;
    // One tick for every deadline passed, however late this wake-up; the next
    // deadline follows from the last, never from now.
    const std::int64_t period = t->period_ms * kNsPerMs;
    const std::int64_t passed = (now - t->next_deadline) / period + 1;
    t->ticks = Plus(t->ticks, static_cast<std::uint64_t>(passed));
    t->next_deadline += passed * period;
  }
}

}  // namespace

constinit const ClassRecord TTimerClass =
    ObjectSubclassRecord(&kTTimerType, sizeof(TTimer), TTimer::New, TTimer::Delete);

int TTimer::New(Object* self) { return NewInstance<TTimer>(self, TTimerClass); }

int TTimer::Delete(Object* self) {
  Stop(*static_cast<TTimer*>(self));
  return DeleteInstance<TTimer>(self);
}

void detail::SetTimerClock(MonotonicClock clock) { clock_now = clock ? clock : MonotonicNanoseconds; }

int detail::MsToNextTimerDeadline() {
  const auto& running = RunningTimers();
  if (running.empty()) return -1;
  const TTimer* first = *std::min_element(running.begin(), running.end(), [](const TTimer* a, const TTimer* b) {
    return a->next_deadline < b->next_deadline;
  });
  const std::int64_t left = first->next_deadline - clock_now();
  if (left <= 0) return 0;
  // Rounded up: a wait of this long never ends before the deadline.
  return static_cast<int>(std::min<std::int64_t>((left + kNsPerMs - 1) / kNsPerMs, INT_MAX));
}

Ref<TTimer> CreateTimer(float hz, const Ref<Object>& /*event*/) {
  // Period 1000 / hz in whole milliseconds; no timer below 1 ms or beyond
  // what the system counts.
  const double period = std::floor(1000.0 / static_cast<double>(hz));
  if (!(hz > 0.0f) || !(period >= 1.0) || period > INT32_MAX) return Ref<TTimer>();
  if (!detail::EventsStarted()) return Ref<TTimer>();  // nothing could wait on it

  Ref<TTimer> timer = NewObject<TTimer>(TTimerClass);
  timer->period_ms = static_cast<int>(period);
  timer->next_deadline = clock_now() + timer->period_ms * kNsPerMs;
  timer->running = true;
  RunningTimers().push_back(timer.get());
  return timer;
}

int WaitTimer(const Ref<TTimer>& timer) {
  TTimer& t = Checked(timer, "WaitTimer");
  // Wait for an event first even when ticks were counted since the last wait
  // (by a key poll): the wait ends with the next event, not before.
  while (true) {
    if (!t.running && t.ticks == t.ticks_waited) {
      throw RuntimeError("WaitTimer: the timer is stopped and will never tick");
    }
    if (t.running) WaitSystem();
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
  AddEventHandler({.count_deadlines = CountTimerTicks, .ms_to_next_deadline = detail::MsToNextTimerDeadline});
  AddExitHandler(StopAllTimers);
}

}  // namespace platform
