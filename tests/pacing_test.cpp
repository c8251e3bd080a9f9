// Software flip pacing against a fake clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pacing.h"

namespace {

using platform::FlipPacer;

// Runs `flips` flips, each after `work(i)` ms of drawing, and gives how long
// each flip slept (0 when it did not sleep).
template <class Work>
std::vector<std::int64_t> Sleeps(int hertz, int flips, Work work) {
  std::int64_t now = 5000;
  std::int64_t slept = 0;
  FlipPacer pacer(
      hertz, [&] { return now; },
      [&](std::int64_t ms) {
        EXPECT_GT(ms, 0) << "asked to sleep for nothing";
        slept += ms;
        now += ms;
      });
  std::vector<std::int64_t> sleeps;
  for (int i = 0; i < flips; ++i) {
    now += work(i);
    slept = 0;
    pacer.Pace();
    sleeps.push_back(slept);
  }
  return sleeps;
}

using Ms = std::vector<std::int64_t>;

TEST(FlipPacerTest, TargetAdvancesByWholeMillisecondsAndTheRemainderAccumulates) {
  const auto idle = [](int) { return 0; };
  // The first flip goes at once; then 60 Hz gives 16, 17, 17 ms (50 ms per 3
  // flips, 1000 / 60 on average).
  EXPECT_EQ(Sleeps(60, 7, idle), (Ms{0, 16, 17, 17, 16, 17, 17}));
  EXPECT_EQ(Sleeps(50, 4, idle), (Ms{0, 20, 20, 20}));
  EXPECT_EQ(Sleeps(75, 7, idle), (Ms{0, 13, 13, 14, 13, 13, 14}));
}

TEST(FlipPacerTest, SleepsOnlyForWhatIsLeftOfThePeriod) {
  EXPECT_EQ(Sleeps(60, 4, [](int) { return 5; }), (Ms{0, 11, 12, 12}));
}

TEST(FlipPacerTest, NeverSleepsAtFiftyFramesASecond) {
  EXPECT_EQ(Sleeps(60, 6, [](int) { return 20; }), (Ms{0, 0, 0, 0, 0, 0}));
}

TEST(FlipPacerTest, ALateFlipRestartsFromNowAndIsNotMadeUp) {
  // Flip 3 comes 50 ms late; the flips after it keep their full period
  // instead of going at once to catch up.
  const auto work = [](int i) { return i == 2 ? 50 : 0; };
  EXPECT_EQ(Sleeps(60, 6, work), (Ms{0, 16, 0, 17, 16, 17}));
}

TEST(FlipPacerTest, NoRefreshRateMeansNoPacing) {
  EXPECT_EQ(Sleeps(0, 3, [](int) { return 0; }), (Ms{0, 0, 0}));
}

}  // namespace
