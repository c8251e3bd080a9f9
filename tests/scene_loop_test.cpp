// The frame loop: the layer schedule, the angle, the fades, the tile layers
// as frames move them, and the end on Space.

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "scene_test_support.h"
#include "support/keys.h"

namespace {

using kittycard::TZidur;
using kittycard::TZidurClass;
using platform::Ref;
using scene_test::Bits;
using scene_test::Fade;
using scene_test::kFirstFade;
using scene_test::kFullFade;
using scene_test::kHundredthFade;

using LoopTest = scene_test::SceneTest;

// Steps the list's enumerator past `index` records and returns the next one, 0-based, downcast
// through TZidurClass.base.
Ref<TZidur> Tile(const Ref<platform::TList>& list, int index) {
  Ref<platform::TListEnum> e = list->ObjectEnumerator();
  for (int i = 0; i < index; ++i) e->NextObject();
  return platform::DowncastObject<TZidur>(e->NextObject(), TZidurClass.base);
}

TEST_F(LoopTest, StartUpLeavesTheSceneReadyForItsFirstFrame) {
  EXPECT_EQ(platform::GetBlend(), platform::ALPHABLEND);
  EXPECT_EQ(v().iSavedRed * 65536 + v().iSavedGreen * 256 + v().iSavedBlue, 0xFFFFFF);
  EXPECT_FALSE(kittycard::fntCaption.IsNull());
  struct Picture {
    const Ref<platform::TImage>* image;
    int width, height;
    bool centred;
  };
  // The tiles and the bonus cat are 64 by 54 with their handle at the centre (32, 27). The
  // full-screen pictures and the sparkles keep their handle at the top-left corner.
  const Picture pictures[] = {
      {&v().imgBackground, 640, 480, false}, {&v().imgFrame, 640, 480, false}, {&v().imgStar, 640, 480, false},
      {&v().imgTileRight, 64, 54, true},     {&v().imgTileLeft, 64, 54, true}, {&v().imgTileDown, 64, 54, true},
      {&v().imgTileUp, 64, 54, true},        {&v().imgBonusCat, 64, 54, true}, {&v().imgFlick1, 11, 11, false},
      {&v().imgFlick2, 11, 11, false},       {&v().imgFlick3, 11, 11, false},  {&v().imgFlick4, 11, 11, false},
      {&v().imgBubble, 640, 480, false},
  };
  for (const Picture& p : pictures) {
    const platform::TImage& image = **p.image;
    EXPECT_EQ(image.width, p.width);
    EXPECT_EQ(image.height, p.height);
    EXPECT_EQ(image.handle_x, p.centred ? 32.0f : 0.0f);
    EXPECT_EQ(image.handle_y, p.centred ? 27.0f : 0.0f);
    EXPECT_EQ(image.flags, 0) << "neither masked nor filtered";
  }
  // Each tile picture is its own.
  EXPECT_NE(v().imgTileRight.object(), v().imgTileLeft.object());
  EXPECT_NE(v().imgTileDown.object(), v().imgTileUp.object());
  // There are 110 records per list, which is 11 columns (x from -66 to 594 in steps of 66) by 10
  // rows (y from -56 to 448 in steps of 56).
  for (const auto* list : {&v().lstTilesRight, &v().lstTilesLeft, &v().lstTilesDown, &v().lstTilesUp}) {
    EXPECT_EQ((*list)->Count(), 110);
  }
  EXPECT_EQ(v().lstFlicks->Count(), 6);
  EXPECT_EQ(scene_test::Utf8(v().sTypedKeys), "");
  // This is one pixel left of the -64 that the bonus event's first frame sets.
  EXPECT_EQ(v().iSlideX, -65);
}

TEST_F(LoopTest, LayersComeInTwentyFiveFramesApartAndFadeInSinglePrecision) {
  struct Row {
    int frame;
    int layer_count, frames_to_next, angle;
    float alpha[6];
  };
  // Layer n enters at frame 25 n, and iFramesToNextLayer counts 0 to 24 and then stays 0 once all
  // five layers are in. The angle is the frame number mod 361, so frame 361 gives 0. For example,
  // at frame 100 layer 4 is at its first fade step, while layer 0, which entered at frame 1, is at
  // its hundredth.
  const Row rows[] = {
      {24, 0, 24, 24, {Fade(24), 0, 0, 0, 0, 0}},
      {25, 1, 0, 25, {Fade(25), kFirstFade, 0, 0, 0, 0}},
      {99, 3, 24, 99, {Fade(99), Fade(75), Fade(50), Fade(25), 0, 0}},
      {100, 4, 0, 100, {kHundredthFade, Fade(76), Fade(51), Fade(26), kFirstFade, 0}},
      {101, 4, 1, 101, {kFullFade, Fade(77), Fade(52), Fade(27), Fade(2), 0}},
      {124, 4, 24, 124, {kFullFade, kHundredthFade, Fade(75), Fade(50), Fade(25), 0}},
      {125, 5, 0, 125, {kFullFade, kFullFade, Fade(76), Fade(51), Fade(26), kFirstFade}},
      {224, 5, 0, 224, {kFullFade, kFullFade, kFullFade, kFullFade, kFullFade, kHundredthFade}},
      {225, 5, 0, 225, {kFullFade, kFullFade, kFullFade, kFullFade, kFullFade, kFullFade}},
      {360, 5, 0, 360, {kFullFade, kFullFade, kFullFade, kFullFade, kFullFade, kFullFade}},
      {361, 5, 0, 0, {kFullFade, kFullFade, kFullFade, kFullFade, kFullFade, kFullFade}},
      {362, 5, 0, 1, {kFullFade, kFullFade, kFullFade, kFullFade, kFullFade, kFullFade}},
  };
  // A fixed seed makes the check at frame 124 compare two draws from the same known start.
  platform::SeedRandom(99);
  int frame = 0;
  for (const Row& row : rows) {
    while (frame < row.frame) {
      Frame();
      ++frame;
      // Every drawn layer ends at full opacity, every tile puts the rotation back.
      ASSERT_EQ(platform::GetAlpha(), 1.0f) << "frame " << frame;
      ASSERT_EQ(platform::GetRotation(), 0.0f) << "frame " << frame;
    }
    SCOPED_TRACE("frame " + std::to_string(row.frame));
    EXPECT_EQ(v().iLayerCount, row.layer_count);
    EXPECT_EQ(v().iFramesToNextLayer, row.frames_to_next);
    EXPECT_EQ(v().iAngle, row.angle);
    const float got[6] = {v().fAlphaLayer0, v().fAlphaLayer1, v().fAlphaLayer2,
                          v().fAlphaLayer3, v().fAlphaLayer4, v().fAlphaLayer5};
    // Comparing bit patterns demands the exact single-precision sums, not merely close values.
    for (int n = 0; n < 6; ++n) EXPECT_EQ(Bits(got[n]), Bits(row.alpha[n])) << "layer " << n << ": " << got[n];

    if (row.frame == 124) {
      // Nothing random happens before layer 5 is drawn.
      const int next = platform::RandomInt(1, 1'000'000);
      // The same seed gives the same draw only if the frames before it drew nothing. Reseeding
      // afterwards puts the sequence back where the frames after 124 expect it.
      platform::SeedRandom(99);
      EXPECT_EQ(next, platform::RandomInt(1, 1'000'000));
      platform::SeedRandom(99);
    }
  }
  EXPECT_EQ(Bits(kFirstFade), Bits(0.01f));
}

// After 49 frames, right-layer record 10 (x 0) has moved 25 times, once per frame from 25 on. At
// frame 50 the left layer's first column goes from -66 to -67 and wraps to 660, while record 10
// moves from 0 to -1. At frame 100 the up layer's first row wraps the same way, and down-layer
// record 0 has moved 26 times since frame 75.
TEST_F(LoopTest, TileLayersMoveFromTheirFirstFrameAndWrapAtOnceAtTheEntryEdge) {
  // Layer 2 comes in at frame 50 and layer 4 at frame 100: the column and the
  // row created on the far side wrap right after the layer's first frame.
  Frames(49);
  EXPECT_EQ(Tile(v().lstTilesLeft, 0)->iPosX, -66) << "moved before its layer came in";
  EXPECT_EQ(Tile(v().lstTilesRight, 10)->iPosX, 0 + 25);
  Frame();  // 50
  for (int k = 0; k < 10; ++k) EXPECT_EQ(Tile(v().lstTilesLeft, k)->iPosX, 660) << "record " << k;
  EXPECT_EQ(Tile(v().lstTilesLeft, 10)->iPosX, -1);
  Frame();  // 51: the wrapped column is drawn at 660, then moves on
  EXPECT_EQ(Tile(v().lstTilesLeft, 0)->iPosX, 659);
  Frames(49);  // 100
  for (int k = 0; k < 110; k += 10) EXPECT_EQ(Tile(v().lstTilesUp, k)->iPosY, 504) << "record " << k;
  EXPECT_EQ(Tile(v().lstTilesUp, 1)->iPosY, -1);
  EXPECT_EQ(Tile(v().lstTilesDown, 0)->iPosY, -56 + 26);
}

// Space is hit before the loop starts, so no frame runs and the angle, layer counter and layer-0
// alpha keep their start-up values.
TEST_F(LoopTest, SpaceHitBeforeTheFirstFrameEndsTheLoopWithNoFrameDrawn) {
  support::HitKeys(" ");
  kittycard::RunFrameLoop(v());
  EXPECT_EQ(v().iAngle, 0);
  EXPECT_EQ(v().iFramesToNextLayer, 0);
  EXPECT_EQ(Bits(v().fAlphaLayer0), 0u);
}

// SDL runs this on its timer thread. Returning 0 cancels the timer, so Space is hit only once.
Uint32 PushSpace(Uint32, void*) {
  support::HitKeys(" ");
  return 0;
}

// Letters, Escape and SDL_QUIT are all queued first. The loop must keep drawing until the timer's
// Space arrives 300 ms later, and a nonzero angle shows that frames ran.
TEST_F(LoopTest, OnlySpaceEndsTheLoop) {
  // Everything else a viewer might try, before the first frame.
  support::HitKeys("aq");
  support::Hit({SDLK_ESCAPE, SDL_SCANCODE_ESCAPE});
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const SDL_TimerID timer = SDL_AddTimer(300, PushSpace, nullptr);
  ASSERT_NE(timer, 0) << SDL_GetError();
  kittycard::RunFrameLoop(v());
  EXPECT_GT(v().iAngle, 0) << "the loop ended before Space was hit";
}

// The whole program, as its entry point runs it.
int depth_for_child = 0;

// The depth goes through a global because the routine given to RunProgram must be a captureless
// lambda. The detached thread hits Space every 10 ms for up to about 15 seconds, and std::exit
// means this never returns.
[[noreturn]] void RunCardUntilSpace(int depth) {
  depth_for_child = depth;
  platform::InitPlatform();
  // Space keeps being hit until the card has ended the process.
  std::thread([] {
    for (int i = 0; i < 1500; ++i) {
      support::HitKeys(" ");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }).detach();
  char name[] = "kittycard";
  char* argv[] = {name, nullptr};
  std::exit(platform::RunProgram(1, argv, [] { kittycard::Main(depth_for_child); }));
}

TEST(ProgramTest, SpaceEndsEitherProgramWithExitCodeZero) {
  // The "threadsafe" style re-executes the test binary for the child instead of a bare fork, which
  // suits a child that starts its own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int depth : {0, 32}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    EXPECT_EXIT(RunCardUntilSpace(depth), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
