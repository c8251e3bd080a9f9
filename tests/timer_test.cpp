// Timers whose ticks reach the main thread as events. Ticks are pushed by hand
// on timers too slow to tick during a test, so nothing here depends on how
// fast the machine is; the few real-time checks only count events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/events.h"
#include "platform/modules.h"
#include "platform/runtime.h"
#include "platform/timer.h"

namespace {

using namespace platform;

constexpr float kNeverTicks = 0.001f;  // one tick in 1000 s

void PushTick(int timer_id) {
  SDL_Event e{};
  e.type = detail::TimerTickEventType();
  e.user.code = timer_id;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// An event that is no tick, like a key press.
void PushOtherEvent() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

int QueuedTicks() {
  const Uint32 type = detail::TimerTickEventType();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
}

class TimerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartEventsModule();
    StartTimerModule();
  }
  void TearDown() override { PollSystem(); }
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
    EXPECT_NE(t->id, 0);
    StopTimer(t);
  }
}

TEST_F(TimerTest, NoTimerForFrequenciesItCannotKeep) {
  for (float hz : {0.0f, -50.0f, 2000.0f, NAN, INFINITY}) {
    EXPECT_TRUE(CreateTimer(hz).IsNull()) << hz;
  }
}

TEST_F(TimerTest, WaitTimerReturnsAtOnceForAQueuedTickAndGivesTheTicksSinceThePreviousWait) {
  Ref<TTimer> t = CreateTimer(kNeverTicks);
  for (int i = 0; i < 3; ++i) PushTick(t->id);
  EXPECT_EQ(WaitTimer(t), 3);
  PushTick(t->id);
  EXPECT_EQ(WaitTimer(t), 1);
  EXPECT_EQ(TimerTicks(t), 4);
}

// The exact wait: a tick counted during the frame by a key poll does not end
// the wait by itself; the next event does, and the count includes the tick.
TEST_F(TimerTest, ATickCountedBeforeTheWaitDoesNotEndItUntilTheNextEvent) {
  const struct {
    const char* what;
    bool next_is_tick;
    int returned;
  } cases[] = {{"next event is a tick", true, 2}, {"next event is anything else", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TTimer> t = CreateTimer(kNeverTicks);
    PushTick(t->id);
    PollSystem();  // what KeyHitCount does in the frame
    ASSERT_EQ(TimerTicks(t), 1);

    std::atomic<bool> pushed{false};
    const int id = t->id;
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pushed = true;
      if (c.next_is_tick) {
        PushTick(id);
      } else {
        PushOtherEvent();
      }
    });
    const int ticks = WaitTimer(t);
    const bool returned_after_push = pushed;
    later.join();
    EXPECT_TRUE(returned_after_push) << "WaitTimer returned before any new event";
    EXPECT_EQ(ticks, c.returned);
  }
}

TEST_F(TimerTest, OnlyTicksOfTheTimerWaitedOnEndTheWait) {
  Ref<TTimer> spare = CreateTimer(kNeverTicks);
  Ref<TTimer> frame = CreateTimer(kNeverTicks);
  PushTick(spare->id);
  const int id = frame->id;
  std::thread later([id] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PushTick(id);
  });
  EXPECT_EQ(WaitTimer(frame), 1);
  later.join();
  EXPECT_EQ(TimerTicks(spare), 1);
  EXPECT_EQ(TimerTicks(frame), 1);
}

TEST_F(TimerTest, TicksOfStoppedOrFreedTimersAreDropped) {
  Ref<TTimer> t = CreateTimer(kNeverTicks);
  const int id = t->id;
  PushTick(id);
  StopTimer(t);
  EXPECT_EQ(t->id, 0);
  StopTimer(t);  // stopping twice is harmless
  PushTick(id);
  PollSystem();
  EXPECT_EQ(TimerTicks(t), 0);

  Ref<TTimer> freed = CreateTimer(kNeverTicks);
  const int freed_id = freed->id;
  freed = Ref<TTimer>();
  PushTick(freed_id);
  PollSystem();  // must not touch the freed timer
}

TEST_F(TimerTest, WaitingOnAStoppedTimerGivesItsLastTicksThenAnError) {
  Ref<TTimer> t = CreateTimer(kNeverTicks);
  PushTick(t->id);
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

TEST_F(TimerTest, ARunningTimerTicksUntilStopped) {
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
  // A tick already on its way when the timer stopped is dropped; after that
  // the system timer is gone and posts nothing (twenty periods here; one
  // stray tick still under way is allowed for).
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PollSystem();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(QueuedTicks(), 1);
  PollSystem();
  EXPECT_EQ(TimerTicks(t), stopped_at);
}

TEST_F(TimerTest, ATimerIsAPlatformObject) {
  Ref<TTimer> t = CreateTimer(kNeverTicks);
  EXPECT_EQ(DowncastObject<TTimer>(Ref<Object>(t), TTimerClass), t);
  EXPECT_EQ(FindType("TTimer"), &TTimerClass);
}

}  // namespace
