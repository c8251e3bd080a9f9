/*
 * Checks RandomInt and SeedRandom from the outside. A draw lies between its two bounds whichever
 * comes first, reaches both ends, spreads evenly, covers the whole int32 range, and repeats
 * exactly for a repeated seed. Each test seeds first, so results do not depend on test order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;

TEST(RandomTest, BoundsInEitherOrderAreBothReachedAndNeverLeft) {
  struct Case {
    std::int32_t a, b, lo, hi;
  };
  const Case cases[] = {
      {1, 4, 1, 4},
      {4, 1, 1, 4},
      {400, 1, 1, 400},
      {1, 400, 1, 400},
      {-3, 3, -3, 3},
      {10, 50, 10, 50},
      {7, 7, 7, 7},
      {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
      {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 2},
  };
  SeedRandom(20240214);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    bool low = false, high = false;
    // With 20000 draws, a range 400 wide misses a given end with chance (399/400)^20000, about
    // e^-50.
    for (int i = 0; i < 20000; ++i) {
      const std::int32_t v = RandomInt(c.a, c.b);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      low |= v == c.lo;
      high |= v == c.hi;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
  }
}

TEST(RandomTest, DrawsAreSpreadEvenly) {
  SeedRandom(1);
  std::map<int, int> counts;
  constexpr int draws = 100000;
  // Last digits of 1..1000 each occur 100 times, so each digit expects 10000 of the 100000 draws,
  // give or take 1000.
  constexpr int expected = draws / 10, tolerance = draws / 100;
  for (int i = 0; i < draws; ++i) ++counts[RandomInt(1000, 1) % 10];
  for (const auto& [digit, n] : counts) {
    SCOPED_TRACE(digit);
    EXPECT_NEAR(n, expected, tolerance);
  }
}

TEST(RandomTest, TheWholeIntRangeIsAllowed) {
  SeedRandom(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    const std::int32_t v = RandomInt(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, ASeedGivesTheSameDrawsEveryTime) {
  auto draw = [](std::int32_t seed) {
    SeedRandom(seed);
    std::vector<std::int32_t> v;
    v.reserve(18);
    // Every third draw uses 1..4 and the rest 10..479, mixing range widths in one sequence.
    for (int i = 0; i < 18; ++i) v.push_back(RandomInt(i % 3 == 2 ? 1 : 10, i % 3 == 2 ? 4 : 479));
    return v;
  };
  EXPECT_EQ(draw(123456), draw(123456));
  EXPECT_EQ(draw(-5), draw(-5));
  EXPECT_NE(draw(123456), draw(123457));
}

}  // namespace
