// Timers whose ticks reach the main thread as events. Most cases run on a
// clock of the test's own, so the deadlines and the exact waits are checked
// without depending on how fast the machine is; the real-time cases only
// compare tick counts with the monotonic clock at fixed deadlines.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/events.h"
#include "platform/runtime.h"
#include "platform/timer.h"

namespace {

using namespace platform;

constexpr std::int64_t kMs = 1'000'000;  // nanoseconds

std::atomic<std::int64_t> fake_now{0};
std::int64_t FakeClock() { return fake_now.load(); }

// An event that is no tick, like a key press.
void PushOtherEvent() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Runs `action` on another thread after `ms` of real time; joins on scope exit.
class Later {
 public:
  Later(int ms, std::function<void()> action)
      : thread_([ms, action = std::move(action)] {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          action();
        }) {}
  ~Later() { thread_.join(); }

 private:
  std::thread thread_;
};

// Time runs only when a test moves it. Should a wait that ought to end block
// instead, the watchdog moves the clock on by an hour every ten seconds and
// sends an input event, so the test fails on its counts rather than hanging.
class TimerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartEventsModule();
    StartTimerModule();
  }
  void SetUp() override {
    fake_now = 1'000'000 * kMs;
    detail::SetTimerClock(FakeClock);
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!done_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
        ADD_FAILURE() << "a wait did not end: the clock is moved on by an hour";
        fake_now += 3'600'000 * kMs;
        PushOtherEvent();
      }
    });
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    watchdog_.join();
    PollSystem();
    detail::SetTimerClock(nullptr);
  }
  // Moves the clock to `ms` (fractions allowed) after the fixture's start.
  static void At(double ms) { fake_now = 1'000'000 * kMs + static_cast<std::int64_t>(std::llround(ms * kMs)); }

 private:
  std::thread watchdog_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
};

TEST_F(TimerTest, PeriodIsWholeMilliseconds) {
  const struct {
    float hz;
    int period_ms;
  } cases[] = {{25.0f, 40}, {50.0f, 20}, {60.0f, 16}, {3.0f, 333}, {1000.0f, 1}};
  for (const auto& c : cases) {
    Ref<TTimer> t = CreateTimer(c.hz);
    ASSERT_FALSE(t.IsNull()) << c.hz;
    EXPECT_EQ(t->period_ms, c.period_ms) << c.hz;
    EXPECT_TRUE(t->running);
    StopTimer(t);
  }
}

TEST_F(TimerTest, NoTimerForFrequenciesItCannotKeep) {
  for (float hz : {0.0f, -50.0f, 2000.0f, NAN, INFINITY}) {
    EXPECT_TRUE(CreateTimer(hz).IsNull()) << hz;
  }
}

// Tick n is due at the start + n periods, whenever the events are handled: a
// late handling counts every deadline it passed and moves no later deadline.
TEST_F(TimerTest, TicksAreCountedAtFixedDeadlines) {
  Ref<TTimer> t = CreateTimer(50.0f);
  const struct {
    double at_ms;
    int ticks;
  } steps[] = {
      // due at 20 ms exactly
      {19.999, 0},
      {20.0, 1},
      // a late handling counts both deadlines it passed
      {79.9, 3},
      // the next is still due at 80, not 20 ms after the late one
      {80.0, 4},
      {99.9, 4},
      {100.0, 5},
      // a stall of most of a second loses no tick
      {1000.0, 50},
      {1019.0, 50},
      {1020.0, 51},
  };
  for (const auto& s : steps) {
    At(s.at_ms);
    PollSystem();
    EXPECT_EQ(TimerTicks(t), s.ticks) << "at " << s.at_ms << " ms";
  }
}

TEST_F(TimerTest, WaitTimerReturnsAtOnceWhenDeadlinesPassedAndGivesTheTicksSinceThePreviousWait) {
  Ref<TTimer> t = CreateTimer(50.0f);
  At(65.0);  // three deadlines since the last handling
  EXPECT_EQ(WaitTimer(t), 3);
  At(80.0);
  EXPECT_EQ(WaitTimer(t), 1);
  EXPECT_EQ(TimerTicks(t), 4);
}

// The exact wait: a tick counted during the frame by a key poll does not end
// the wait by itself; the next event does, whether it is a tick of this timer,
// a tick of another running timer, or input. The count includes the early tick.
TEST_F(TimerTest, ATickCountedBeforeTheWaitDoesNotEndItUntilTheNextEvent) {
  const struct {
    const char* what;
    double next_at_ms;  // where the clock goes; 0: input instead
    int returned;
  } cases[] = {
      {"next event is a tick of this timer", 45.0, 2},
      {"next event is a tick of the other timer", 40.0, 1},
      {"next event is input", 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    At(0.0);
    Ref<TTimer> spare = CreateTimer(25.0f);  // due at 40, 80, ...
    At(5.0);
    Ref<TTimer> frame = CreateTimer(50.0f);  // due at 25, 45, ...
    At(30.0);
    PollSystem();  // what KeyHitCount does in the frame
    ASSERT_EQ(TimerTicks(frame), 1);

    std::atomic<bool> happened{false};
    int ticks = 0;
    {
      Later later(50, [&] {
        happened = true;
        if (c.next_at_ms > 0) {
          At(c.next_at_ms);
        } else {
          PushOtherEvent();
        }
      });
      ticks = WaitTimer(frame);
      EXPECT_TRUE(happened) << "WaitTimer returned before any new event";
    }
    EXPECT_EQ(ticks, c.returned);
  }
}

TEST_F(TimerTest, OnlyTicksOfTheTimerWaitedOnEndTheWait) {
  Ref<TTimer> spare = CreateTimer(25.0f);  // due at 40
  At(25.0);
  Ref<TTimer> frame = CreateTimer(50.0f);  // due at 45
  std::atomic<bool> frame_due{false};
  int ticks = 0;
  {
    Later later(30, [&] {
      PushOtherEvent();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      At(41.0);  // the spare's deadline alone
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      frame_due = true;
      At(46.0);
    });
    ticks = WaitTimer(frame);
    EXPECT_TRUE(frame_due) << "WaitTimer returned before its timer ticked";
  }
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(TimerTicks(spare), 1);
}

// The next deadline bounds the wait, rounded up to whole milliseconds: never
// a wait that ends before the deadline (nor a zero time-out that would spin).
TEST_F(TimerTest, TheWaitLastsUntilTheNextDeadlineRoundedUp) {
  EXPECT_EQ(detail::MsToNextTimerDeadline(), -1) << "no timer runs: wait for input alone";
  Ref<TTimer> spare = CreateTimer(25.0f);  // due at 40
  At(3.0);
  Ref<TTimer> frame = CreateTimer(50.0f);  // due at 23
  const struct {
    double at_ms;
    int wait_ms;
  } cases[] = {{3.0, 20}, {3.5, 20}, {22.0, 1}, {22.0001, 1}, {22.9999, 1}, {23.0, 0}, {500.0, 0}};
  for (const auto& c : cases) {
    At(c.at_ms);
    EXPECT_EQ(detail::MsToNextTimerDeadline(), c.wait_ms) << "at " << c.at_ms << " ms";
  }
  PollSystem();  // counted up to 500 ms: the frame is next due at 503, the spare at 520
  EXPECT_EQ(detail::MsToNextTimerDeadline(), 3);
  StopTimer(frame);
  EXPECT_EQ(detail::MsToNextTimerDeadline(), 20) << "a stopped timer bounds no wait";
  spare = Ref<TTimer>();
  EXPECT_EQ(detail::MsToNextTimerDeadline(), -1) << "nor does a freed one";
}

TEST_F(TimerTest, NoTickOfAStoppedOrFreedTimerIsCounted) {
  Ref<TTimer> t = CreateTimer(50.0f);
  At(30.0);  // passed, not yet handled
  StopTimer(t);
  EXPECT_FALSE(t->running);
  StopTimer(t);  // stopping twice is harmless
  PollSystem();
  At(200.0);
  PollSystem();
  EXPECT_EQ(TimerTicks(t), 0);

  Ref<TTimer> freed = CreateTimer(50.0f);
  freed = Ref<TTimer>();
  At(400.0);
  PollSystem();  // must not touch the freed timer
}

TEST_F(TimerTest, WaitingOnAStoppedTimerGivesItsLastTicksThenAnError) {
  Ref<TTimer> t = CreateTimer(50.0f);
  At(20.0);
  PollSystem();
  StopTimer(t);
  EXPECT_EQ(WaitTimer(t), 1);
  EXPECT_THROW(WaitTimer(t), RuntimeError);
}

TEST_F(TimerTest, TheNullTimerRaisesARuntimeError) {
  const Ref<TTimer> null;
  for (auto call : {+[](const Ref<TTimer>& t) { WaitTimer(t); }, +[](const Ref<TTimer>& t) { StopTimer(t); },
                    +[](const Ref<TTimer>& t) { TimerTicks(t); }}) {
    try {
      call(null);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find("Null"), std::string::npos) << e.what();
    }
  }
}

TEST_F(TimerTest, ATimerIsAPlatformObject) {
  Ref<TTimer> t = CreateTimer(50.0f);
  EXPECT_EQ(DowncastObject<TTimer>(Ref<Object>(t), TTimerClass), t);
  EXPECT_EQ(FindType("TTimer"), &TTimerClass);
}

// On the system's monotonic clock.
class RealTimeTimerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartEventsModule();
    StartTimerModule();
  }
  void TearDown() override {
    PollSystem();
    detail::SetTimerClock(nullptr);
  }
};

// The system's clock, remembered at each reading: the last reading before a
// wait returns is the one its ticks were counted at. Held at one instant
// while `held` is not 0. Read on the main thread only.
std::int64_t last_reading = 0;
std::int64_t held = 0;
std::int64_t RecordedRealClock() {
  const std::int64_t now = held != 0 ? held : MonotonicNanoseconds();
  last_reading = now;
  return now;
}

// The deadlines of `t` passed at `now`, counted from the timer's own start.
std::int64_t DeadlinesPassed(const TTimer& t, std::int64_t start, std::int64_t now) {
  return (now - start) / (t.period_ms * kMs);
}

// The two timers of the card, made at the same instant and waited on as the
// frame loop does for about two seconds. With fixed deadlines each wait gives
// exactly the deadlines passed since the previous one, however late it wakes:
// a stall, at the start or in any wait, loses no tick and moves no deadline.
TEST_F(RealTimeTimerTest, TheTimersKeepTheirRateAndStayInStep) {
  detail::SetTimerClock(RecordedRealClock);
  held = MonotonicNanoseconds();
  const std::int64_t start = held;
  Ref<TTimer> spare = CreateTimer(25.0f);
  Ref<TTimer> frame = CreateTimer(50.0f);
  held = 0;
  ASSERT_FALSE(spare.IsNull());
  ASSERT_FALSE(frame.IsNull());
  std::int64_t counted = 0;
  int waits = 0;
  while (last_reading - start < 2000 * kMs) {
    const int waited = WaitTimer(frame);
    const std::int64_t at = last_reading;  // the reading the ticks were counted at
    ++waits;
    const std::int64_t passed = DeadlinesPassed(*frame, start, at);
    ASSERT_GE(waited, 1) << "wait " << waits;
    ASSERT_EQ(waited, passed - counted) << "wait " << waits << ", " << (at - start) / kMs << " ms after the start";
    counted = passed;
    ASSERT_EQ(TimerTicks(frame), passed);
    // The spare, counted at the same reading from the same start: one tick
    // for every two of the frame timer, never drifting.
    ASSERT_EQ(TimerTicks(spare), DeadlinesPassed(*spare, start, at)) << "wait " << waits;
  }
}

TEST_F(RealTimeTimerTest, ARunningTimerTicksUntilStopped) {
  Ref<TTimer> t = CreateTimer(200.0f);
  ASSERT_FALSE(t.IsNull());
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    const int ticks = WaitTimer(t);
    EXPECT_GE(ticks, 1);
    total += ticks;
  }
  EXPECT_EQ(TimerTicks(t), total);

  StopTimer(t);
  const int stopped_at = TimerTicks(t);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // ten periods
  PollSystem();
  EXPECT_EQ(TimerTicks(t), stopped_at);
}

}  // namespace
