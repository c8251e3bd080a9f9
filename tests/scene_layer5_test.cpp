// The last layer: the star's blink, the caption cycle, the bonus event with the
// sliding bonus cat and the sparkles.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "scene_test_support.h"
#include "support/keys.h"

namespace {

using kittycard::TFlick;
using kittycard::TFlickClass;
using platform::Ref;
using scene_test::DrawBoth;
using scene_test::SeedSoThat;

class Layer5Test : public scene_test::FullSceneTest {
 protected:
  std::vector<Ref<TFlick>> Flicks() { return scene_test::Records<TFlick>(v().lstFlicks, TFlickClass.base); }
};

TEST_F(Layer5Test, ABlinkClosesAndOpensTheEyelidInEighteenFramesThenCanStartAgain) {
  // Frame 1 starts a blink; frames 2 to 18 draw only for the bonus event;
  // frame 19, the first free of the blink, starts the next one.
  SeedSoThat([] {
    const auto first = DrawBoth();
    if (first.blink <= 395 || first.bonus > 999) return false;
    for (int f = 2; f <= 18; ++f) {
      if (platform::RandomInt(1000, 1) > 999) return false;
    }
    const auto nineteenth = DrawBoth();
    return nineteenth.blink > 395 && nineteenth.bonus <= 999;
  });
  const int heights[] = {8, 16, 24, 32, 40, 48, 56, 64, 56, 48, 40, 32, 24, 16, 8, 0, -8, -16, 8};
  for (int f = 1; f <= 19; ++f) {
    SCOPED_TRACE("blink frame " + std::to_string(f));
    Frame();
    EXPECT_EQ(v().iBlinkPos - 364, heights[f - 1]);
    EXPECT_EQ(v().iBlinkStep, f >= 9 && f <= 18 ? -8 : 8);
    EXPECT_EQ(v().bStarBlinking, f == 18 ? 0 : 1);
    int r = 0, g = 0, b = 0;
    platform::GetColor(r, g, b);
    EXPECT_EQ(r * 65536 + g * 256 + b, 0xFFFFFF) << "the eyelid's yellow stayed";

    const scene_test::Screen screen = scene_test::GrabScreen();
    // The cores of both eyes: black, or star yellow while the eyelid covers them.
    for (const auto& [x, y] : {std::pair{541, 393}, std::pair{579, 394}}) {
      const bool covered = y >= 364 && y < v().iBlinkPos;
      EXPECT_TRUE(covered ? screen.Is(x, y, 255, 204, 0) : screen.Is(x, y, 0, 0, 0, 8)) << x << ", " << y;
    }
  }
}

TEST_F(Layer5Test, CaptionsFollowEachOtherInA301FrameCycle) {
  platform::SeedRandom(5);
  struct Row {
    int frame;  // of layer 5
    int caption_frame, caption_index;
  };
  const Row rows[] = {{1, 1, 1},     {100, 100, 1}, {101, 101, 2}, {200, 200, 2},
                      {201, 201, 3}, {300, 300, 3}, {301, 0, 0},   {302, 1, 1}};
  int frame = 0;
  for (const Row& row : rows) {
    while (frame < row.frame) {
      Frame();
      ++frame;
    }
    SCOPED_TRACE("layer-5 frame " + std::to_string(row.frame));
    EXPECT_EQ(v().iCaptionFrame, row.caption_frame);
    EXPECT_EQ(v().iCaptionIndex, row.caption_index);

    // The caption, white over the frame's purple band, centred on its width.
    const scene_test::Screen screen = scene_test::GrabScreen();
    int left = 640, right = -1;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (screen.Is(x, y, 255, 255, 255)) left = std::min(left, x), right = std::max(right, x);
      }
    }
    if (row.caption_index == 0) {
      EXPECT_EQ(right, -1) << "a caption in the frame without one";
      continue;
    }
    platform::SetImageFont(kittycard::fntCaption);
    const int width = platform::TextWidth(kittycard::Caption(row.caption_index));
    const int x = 320 - width / 2;
    EXPECT_GE(left, x);
    EXPECT_LE(left, x + 8);
    EXPECT_LE(right, x + width);
    EXPECT_GE(right, x + width - 12);
  }
}

TEST_F(Layer5Test, TheBonusEventFlushesTheKeysThenTheCatSlidesInAndTheSparklesTwinkle) {
  // Frame 1: the event; frame 2 no blink; frame 3 a blink, which only a
  // sequence with no more draws for the event can give.
  SeedSoThat([] {
    const auto first = DrawBoth();
    return first.blink <= 395 && first.bonus > 999 && platform::RandomInt(400, 1) <= 395 &&
           platform::RandomInt(400, 1) > 395;
  });
  std::vector<int> first_steps;
  for (const Ref<TFlick>& f : Flicks()) first_steps.push_back(f->iCurrentAnimationStep);
  ASSERT_EQ(first_steps.size(), 6u);

  // Hit before the event: neither reaches the code nor ends the card.
  support::HitKeys("h ");
  Frame();
  ASSERT_EQ(v().bInBonusMode, 1);
  EXPECT_EQ(scene_test::Utf8(v().sTypedKeys), "");
  EXPECT_EQ(platform::KeyHitCount(platform::KEY_SPACE), 0);
  EXPECT_EQ(v().iSlideX, -64);
  EXPECT_EQ(v().imgBonusCat->handle_x, 32.0f);
  EXPECT_EQ(v().imgBonusCat->handle_y, 27.0f);

  const int cycle[] = {1, 2, 3, 4, 0};
  for (int n = 1; n <= 81; ++n) {
    if (n > 1) Frame();
    SCOPED_TRACE("bonus frame " + std::to_string(n));
    ASSERT_EQ(v().iSlideX, std::min(n - 65, 0));
    if (n == 2) {
      EXPECT_EQ(v().bStarBlinking, 0);
    }
    if (n == 3) {
      EXPECT_EQ(v().bStarBlinking, 1) << "the bonus test drew a number in bonus mode";
    }
    const std::vector<Ref<TFlick>> flicks = Flicks();
    for (std::size_t k = 0; k < flicks.size(); ++k) {
      const int start = static_cast<int>(std::find(cycle, cycle + 5, first_steps[k]) - cycle);
      ASSERT_EQ(flicks[k]->iCurrentAnimationStep, cycle[(start + n / 8) % 5]) << "sparkle " << k;
      ASSERT_EQ(flicks[k]->iFramesToGoForNextCurrentAnimationStep, n % 8);
    }
  }
}

TEST_F(Layer5Test, TheBonusCatComesInFromTheLeftEdgeAtTheBottom) {
  SeedSoThat([] {
    const auto first = DrawBoth();
    return first.bonus > 999;
  });
  // Count the cat's gold where it comes to rest, left of the sparkles' corner.
  auto gold = [] { return scene_test::GrabScreen().Count(0, 426, 10, 480, 215, 180, 48, 24); };
  Frame();
  EXPECT_EQ(gold(), 0) << "drawn at -64: nothing of it shows";
  Frames(64);
  EXPECT_EQ(v().iSlideX, 0);
  EXPECT_GT(gold(), 50);
}

// The frame's random draws exactly at each threshold and one past it: a blink
// comes at 396 to 400 of 400 (one frame in 80), the bonus event only at 1000
// of 1000.
struct ThresholdCase {
  const char* name;
  int blink_draw;  // 0: any that starts no blink
  int bonus_draw;  // 0: any that starts no bonus event
  bool blinks, bonus;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class DrawThresholdTest : public Layer5Test, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DrawThresholdTest, ABlinkOrTheBonusEventStartsOnlyPastItsThreshold) {
  const ThresholdCase& c = GetParam();
  // The last sparkle, drawn over the others, shows a step with a white centre
  // that lies on the screen.
  const auto top_sparkle_has_white_centre = [] {
    int y = 0, step = 0;
    for (int k = 0; k < 6; ++k) {
      platform::RandomInt(10, 50);
      y = platform::RandomInt(426, 479);
      step = platform::RandomInt(1, 4);
    }
    return y <= 474 && step >= 2;
  };
  support::RemakeSparkles(v(), SeedSoThat(top_sparkle_has_white_centre));
  const Ref<TFlick> top = Flicks().back();
  ASSERT_LE(top->iPosY, 474);
  ASSERT_GE(top->iCurrentAnimationStep, 2);
  SeedSoThat([&c] {
    const auto d = DrawBoth();
    return (c.blink_draw == 0 ? d.blink <= 395 : d.blink == c.blink_draw) &&
           (c.bonus_draw == 0 ? d.bonus <= 999 : d.bonus == c.bonus_draw);
  });
  Frame();
  EXPECT_EQ(v().bStarBlinking, c.blinks ? 1 : 0);
  EXPECT_EQ(v().bInBonusMode, c.bonus ? 1 : 0);
  EXPECT_EQ(v().iSlideX, c.bonus ? -64 : -65);

  const scene_test::Screen screen = scene_test::GrabScreen();
  // The eyes' dark pixels in the rows that the eyelid's first frame covers.
  const int dark = screen.Count(530, 364, 591, 372, 0, 0, 0, 8);
  EXPECT_EQ(dark == 0, c.blinks) << dark << " dark pixels under the eyelid";
  EXPECT_EQ(screen.Is(top->iPosX + 5, top->iPosY + 5, 255, 255, 255), c.bonus) << "the sparkles show";
}

const ThresholdCase kThresholdCases[] = {
    {"Blink395", 395, 0, false, false},
    {"Blink396", 396, 0, true, false},
    {"Bonus999", 0, 999, false, false},
    {"Bonus1000", 0, 1000, false, true},
};
INSTANTIATE_TEST_SUITE_P(Draws, DrawThresholdTest, ::testing::ValuesIn(kThresholdCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
