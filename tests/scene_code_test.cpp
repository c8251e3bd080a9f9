// The hidden code, typed with real key events once the bonus event has
// happened, and what a match shows: the speech bubble at once, the bonus cat
// on every tile from the next frame on.

#include <SDL.h>

#include <string>
#include <vector>

#include "scene_test_support.h"
#include "support/keys.h"

namespace {

using scene_test::DrawBoth;
using scene_test::SeedSoThat;

class CodeTest : public scene_test::FullSceneTest {
 protected:
  // The next frame is that of the bonus event.
  void BonusEvent() {
    SeedSoThat([] { return DrawBoth().bonus > 999; });
    Frame();
    ASSERT_EQ(v().bInBonusMode, 1);
  }

  // One frame per entry, the entry's keys hit before it.
  void Type(const std::vector<std::string>& frames, Uint16 mod = KMOD_NONE) {
    for (const std::string& keys : frames) {
      support::HitKeys(keys, mod);
      Frame();
    }
  }

  std::string Typed() { return scene_test::Utf8(v().sTypedKeys); }

  // Pure white in the bubble's body.
  int BubbleWhite() { return scene_test::GrabScreen().Count(232, 158, 507, 296, 255, 255, 255, 0); }
  // The bonus cat's gold where tiles show and the bubble does not.
  int TileGold() { return scene_test::GrabScreen().Count(0, 101, 640, 150, 215, 180, 48, 24); }
};

const std::vector<std::string> kCodeByFrames = {"h", "a", "p", "p", "y", "k", "i", "t", "t", "e", "n"};

TEST_F(CodeTest, TheMatchShowsTheBubbleAtOnceAndTheBonusCatOnTheTilesOneFrameLater) {
  BonusEvent();
  const int white_before = BubbleWhite();
  Type({kCodeByFrames.begin(), kCodeByFrames.end() - 1});
  EXPECT_EQ(Typed(), "HAPPYKITTE");
  EXPECT_EQ(v().bCodeMatched, 0);
  const int gold_before = TileGold();

  Type({"n"});
  EXPECT_EQ(v().bCodeMatched, 1);
  EXPECT_EQ(Typed(), "");
  for (const auto* tile : {&v().imgTileRight, &v().imgTileLeft, &v().imgTileDown, &v().imgTileUp}) {
    EXPECT_EQ(tile->object(), v().imgBonusCat.object());
  }
  const int white_at_match = BubbleWhite();
  EXPECT_GT(white_at_match, white_before + 5000) << "no bubble in the frame of the match";
  EXPECT_LT(TileGold(), gold_before + 50) << "the tiles changed in the frame of the match";

  Frame();
  EXPECT_GT(TileGold(), gold_before + 500) << "the tiles do not show the bonus cat";
  EXPECT_GT(BubbleWhite(), white_before + 5000);

  // Typed again: a second match changes nothing that shows.
  Type(kCodeByFrames);
  EXPECT_EQ(v().bCodeMatched, 1);
  EXPECT_EQ(Typed(), "");
  Frame();
  EXPECT_GT(BubbleWhite(), white_before + 5000);
  EXPECT_GT(TileGold(), gold_before + 500);
}

TEST_F(CodeTest, LettersOfOneFrameCountOnceEachInPollingOrder) {
  BonusEvent();
  struct Case {
    const char* what;
    std::vector<std::string> frames;
    std::string typed;  // after the last frame
    bool matched;
  };
  const Case cases[] = {
      {"a before h in one frame", {"ah", "p", "p", "y", "k", "i", "t", "t", "e", "n"}, "", true},
      {"keys that are no letter of the code", {"h", "z", "aq", "p", "p", "y", "k", "i", "t", "t", "e", "n"}, "", true},
      {"a letter hit twice in one frame", {"h", "a", "pp"}, "HAP", false},
      {"the repeated letter in a later frame", {"h", "a", "pp", "p", "y", "k", "i", "t", "t", "e", "n"}, "", true},
      {"a wrong letter, then the whole code",
       {"h", "a", "p", "e", "h", "a", "p", "p", "y", "k", "i", "t", "t", "e", "n"},
       "HAPEHAPPYKITTEN",
       false},
      {"another letter with the last one",
       {"h", "a", "p", "p", "y", "k", "i", "t", "t", "e", "na"},
       "HAPPYKITTEAN",
       false},
      {"the whole code in one frame", {"happykitten"}, "HAPYKITEN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v().sTypedKeys = platform::MakeString(u"");
    v().bCodeMatched = 0;
    Type(c.frames);
    EXPECT_EQ(Typed(), c.typed);
    EXPECT_EQ(v().bCodeMatched, c.matched ? 1 : 0);
  }
}

TEST_F(CodeTest, ShiftAndCapsLockMakeNoDifference) {
  BonusEvent();
  for (Uint16 mod : {Uint16(KMOD_LSHIFT), Uint16(KMOD_CAPS), Uint16(KMOD_RSHIFT | KMOD_CAPS)}) {
    v().bCodeMatched = 0;
    support::Press({SDLK_LSHIFT, SDL_SCANCODE_LSHIFT}, mod);
    Type(kCodeByFrames, mod);
    EXPECT_EQ(v().bCodeMatched, 1) << "mod " << mod;
    support::Release({SDLK_LSHIFT, SDL_SCANCODE_LSHIFT});
  }
}

TEST_F(CodeTest, AHeldKeyCountsOnceAndItsRepeatsNotAtAll) {
  BonusEvent();
  support::Press(support::KeyFor('h'));
  Frame();
  for (int i = 0; i < 3; ++i) {
    support::Repeat(support::KeyFor('h'));
    Frame();
  }
  EXPECT_EQ(Typed(), "H");
  support::Release(support::KeyFor('h'));
  Type({"a"});
  EXPECT_EQ(Typed(), "HA");
}

TEST_F(CodeTest, AKeyHeldAcrossTheBonusEventCountsOnlyWhenPressedAgain) {
  support::Press(support::KeyFor('h'));
  BonusEvent();
  support::Repeat(support::KeyFor('h'));
  Frame();
  EXPECT_EQ(Typed(), "");
  support::Release(support::KeyFor('h'));
  Type({"h"});
  EXPECT_EQ(Typed(), "H");
}

}  // namespace
