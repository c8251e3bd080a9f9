// What start-up does that no frame shows: the display it opens, the pointer,
// the embedded files byte for byte, the seeding of the random generator, the
// timers it makes and the one the loop waits on, and the order in which the
// timers stop at the end.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "scene_test_support.h"
#include "support/keys.h"

namespace {

using kittycard::MainVariables;
using kittycard::TFlick;
using kittycard::TFlickClass;
using platform::Ref;
using platform::TTimer;

class StartUpTest : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  void Start(int depth = 0) {
    vars_ = std::make_unique<MainVariables>();
    ASSERT_NO_THROW(kittycard::StartUp(*vars_, depth));
  }
  void Stop() { support::EndScene(vars_); }
  MainVariables& v() { return *vars_; }

 private:
  std::unique_ptr<MainVariables> vars_;
};

TEST_F(StartUpTest, EitherProgramOpens640By480At60HzAndHidesThePointer) {
  for (int depth : {0, 32}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Start(depth);
    EXPECT_EQ(platform::GraphicsWidth(), 640);
    EXPECT_EQ(platform::GraphicsHeight(), 480);
    EXPECT_EQ(platform::GraphicsHertz(), 60);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Stop();
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every registered name, the star that nothing loads included, still opens
// after the pictures have loaded, as exactly the bytes of its file.
TEST_F(StartUpTest, EachRegisteredNameOpensAsItsFileByteForByte) {
  Start();
  const char* const kNames[] = {
      "./fonts/WELTRON2.TTF",
      "./pictures/pink-purple-circle.png",
      "./pictures/purple_frame1.png",
      "./pictures/big_yellow_star_left.png",
      "./pictures/big_yellow_star.png",
      "./pictures/catess2-transparency.png",
      "./pictures/catess3-transparency.png",
      "./pictures/catess4-transparency.png",
      "./pictures/catess5-transparency.png",
      "./pictures/catgold.png",
      "./pictures/flick1.png",
      "./pictures/flick2.png",
      "./pictures/flick3.png",
      "./pictures/flick4.png",
      "./pictures/i_have_got_the_midas_touch.png",
  };
  for (const std::string name : kNames) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> file = FileBytes(std::string(KITTYCARD_SOURCE_DIR) + "/" + name);
    ASSERT_FALSE(file.empty()) << "cannot read the file in the source tree";
    Ref<platform::TStream> stream = platform::ReadStream(platform::StringFromUtf8("incbin::" + name));
    ASSERT_FALSE(stream.IsNull());
    EXPECT_EQ(stream->Size(), static_cast<int>(file.size()));
    std::vector<std::uint8_t> read;
    std::uint8_t buffer[4096];
    for (int n; (n = stream->Read(buffer, sizeof buffer)) > 0;) read.insert(read.end(), buffer, buffer + n);
    ASSERT_EQ(read.size(), file.size());
    const auto differ = std::mismatch(read.begin(), read.end(), file.begin());
    EXPECT_TRUE(differ.first == read.end()) << "first differing byte at " << differ.first - read.begin();
  }
}

// The sparkles take the first eighteen draws after the seed. Of the clock
// values that start-up can have read, exactly one, as a seed, gives all six:
// a draw between seeding and the sparkles, or a seed from elsewhere, leaves
// none.
TEST_F(StartUpTest, TheGeneratorIsSeededFromTheClockJustBeforeTheSparklesAreMade) {
  const std::int32_t before = platform::Milliseconds();
  Start();
  const std::int32_t after = platform::Milliseconds();
  const std::vector<Ref<TFlick>> flicks = scene_test::Records<TFlick>(v().lstFlicks, TFlickClass.base);
  ASSERT_EQ(flicks.size(), 6u);

  std::vector<std::int32_t> seeds;
  const std::uint32_t span = static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
  for (std::uint32_t d = 0; d <= span; ++d) {
    const auto seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) + d);
    platform::SeedRandom(seed);
    bool all = true;
    for (const Ref<TFlick>& f : flicks) {
      all = platform::RandomInt(10, 50) == f->iPosX && all;
      all = platform::RandomInt(426, 479) == f->iPosY && all;
      all = platform::RandomInt(1, 4) == f->iCurrentAnimationStep && all;
    }
    if (all) seeds.push_back(seed);
  }
  EXPECT_EQ(seeds.size(), 1u) << "seeds from " << before << " to " << after << " that give the six sparkles";
}

// With the Null object in place of one timer, StopTimers fails at that
// timer's StopTimer (a run-time error); which timer still ticks then shows
// the order: the spare one is stopped first.
TEST_F(StartUpTest, TheSpareTimerStopsBeforeTheFrameTimer) {
  Start();
  const Ref<TTimer> spare = v().tmrSpare;
  const Ref<TTimer> frame = v().tmrFrame;
  const Ref<TTimer> clock = platform::CreateTimer(50.0f);
  ASSERT_FALSE(clock.IsNull());
  struct Case {
    const char* null_timer;
    Ref<TTimer>* place;
    bool spare_ticks, frame_ticks;  // afterwards
  };
  const Case cases[] = {
      {"tmrSpare", &v().tmrSpare, true, true},
      {"tmrFrame", &v().tmrFrame, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("the Null object in ") + c.null_timer);
    const Ref<TTimer> kept = *c.place;
    *c.place = nullptr;
    EXPECT_THROW(kittycard::StopTimers(v()), platform::RuntimeError);
    *c.place = kept;

    // Ten ticks of the test's own clock: five periods of the spare timer.
    const int spare_before = platform::TimerTicks(spare);
    const int frame_before = platform::TimerTicks(frame);
    for (int i = 0; i < 10; ++i) platform::WaitTimer(clock);
    EXPECT_EQ(platform::TimerTicks(spare) != spare_before, c.spare_ticks);
    EXPECT_EQ(platform::TimerTicks(frame) != frame_before, c.frame_ticks);
  }
  platform::StopTimer(clock);
}

// The timers' clock in the tests below: it stands still but for a nanosecond
// a reading, so that a timer made later starts later. Once the loop it watches
// has drawn a frame, Space is hit and an hour passes: every timer has then
// ticked, whichever one the loop waits on, and the loop ends after that frame.
std::int64_t fake_now = 0;
const MainVariables* loop_to_end = nullptr;
std::int64_t TestClock() {
  if (loop_to_end != nullptr && loop_to_end->iAngle > 0) {
    loop_to_end = nullptr;
    support::HitKeys(" ");
    fake_now += std::int64_t{3'600'000} * 1'000'000;
  }
  return ++fake_now;
}

class TimerClockTest : public StartUpTest {
 protected:
  void SetUp() override {
    fake_now = 0;
    platform::detail::SetTimerClock(TestClock);
  }
  void TearDown() override {
    loop_to_end = nullptr;
    StartUpTest::TearDown();
    platform::detail::SetTimerClock(nullptr);
  }
};

// The frame timer sets the card's pace: 50 frames a second. The spare one
// ticks at 25 and is made first.
TEST_F(TimerClockTest, StartUpMakesA25HzSpareTimerThenA50HzFrameTimer) {
  Start();
  struct Case {
    const char* name;
    const Ref<TTimer>& timer;
    int period_ms;
  };
  const Case cases[] = {{"tmrSpare", v().tmrSpare, 40}, {"tmrFrame", v().tmrFrame, 20}};
  std::vector<std::int64_t> started;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.timer.IsNull());
    EXPECT_EQ(c.timer->period_ms, c.period_ms);
    EXPECT_TRUE(c.timer->running);
    EXPECT_EQ(c.timer->ticks, 0);
    started.push_back(c.timer->next_deadline - std::int64_t{c.timer->period_ms} * 1'000'000);
  }
  EXPECT_LT(started[0], started[1]) << "the frame timer was made before the spare one";
}

// Only the frame timer is waited on: waiting on the spare one would halve the
// card's pace.
TEST_F(TimerClockTest, TheLoopWaitsOnTheFrameTimerAlone) {
  Start();
  loop_to_end = &v();
  kittycard::RunFrameLoop(v());
  EXPECT_EQ(v().iAngle, 1) << "frames drawn";
  EXPECT_GT(v().tmrSpare->ticks, 0);
  EXPECT_EQ(v().tmrSpare->ticks_waited, 0) << "the loop waited on the spare timer";
  EXPECT_GT(v().tmrFrame->ticks_waited, 0) << "the loop did not wait on the frame timer";
  EXPECT_EQ(v().tmrFrame->ticks_waited, v().tmrFrame->ticks);
}

}  // namespace
