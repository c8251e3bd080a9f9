// Whole frames of the card compared pixel for pixel with the same frame drawn
// here by hand through the platform's calls. What the hand-drawn frame holds
// (each layer's picture, opacity and angle, the tiles' places, the eyelid, the
// bonus cat, the sparkles, the bubble, the caption) is worked out from the
// frame's number and the events the test forces, never read back from the
// card; the pictures are the test's own, made from the registered bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "scene_test_support.h"
#include "support/keys.h"
#include "tests/support/files.h"

namespace {

using platform::Ref;
using platform::TImage;
using scene_test::DrawBoth;
using scene_test::Fade;
using scene_test::SeedSoThat;

// Layer 0 is the background, 1 to 4 the tiles, 5 the frame, star and all
// that comes with them. Layer n comes in at frame 25 n, the background at 1.
int FirstFrame(int layer) { return layer == 0 ? 1 : 25 * layer; }
bool Drawn(int layer, int frame) { return frame >= FirstFrame(layer); }
float Opacity(int layer, int frame) { return Fade(frame - FirstFrame(layer) + 1); }

struct Point {
  int x, y;
};

// Where the tiles of layer 1 (right), 2 (left), 3 (down) or 4 (up) are drawn,
// in list order, after `moves` frames of moving: the grid, each tile moved one
// pixel a frame and wrapped past the far end of its range.
std::vector<Point> TilePlaces(int layer, int moves) {
  std::vector<Point> places;
  for (int x = -66; x <= 594; x += 66) {
    for (int y = -56; y <= 448; y += 56) {
      Point p{x, y};
      for (int m = 0; m < moves; ++m) {
        if (layer == 1 && ++p.x > 660) p.x = -66;
        if (layer == 2 && --p.x < -66) p.x = 660;
        if (layer == 3 && ++p.y > 504) p.y = -56;
        if (layer == 4 && --p.y < -56) p.y = 504;
      }
      places.push_back(p);
    }
  }
  return places;
}

// The eyelid's height in frame 1 to 18 of a blink: down 8 a frame to 64, then
// back up past 0.
int EyelidHeight(int blink_frame) { return blink_frame <= 8 ? 8 * blink_frame : 64 - 8 * (blink_frame - 8); }

struct Sparkle {
  int x, y, first_step;
};

// The sparkle picture (1 to 4, 0 none) shown in bonus frame `bonus_frame`.
int SparkleStep(int first_step, int bonus_frame) {
  constexpr int kCycle[] = {1, 2, 3, 4, 0};
  return kCycle[(first_step - 1 + bonus_frame / 8) % 5];
}

const char16_t* const kCaptions[] = {u"Tout c'ki faut \u00e0 un minou...", u"...c'est des croquettes...",
                                     u"...et des bisous !"};

// The caption (1 to 3, 0 none) in the n-th frame of layer 5.
int CaptionShown(int n) {
  const int place = (n - 1) % 301 + 1;
  return place <= 100 ? 1 : place <= 200 ? 2 : place <= 300 ? 3 : 0;
}

// What one frame should show.
struct Scene {
  int frame = 0;        // numbered from 1
  int blink_frame = 0;  // 1 to 18 while a blink runs, else 0
  int bonus_frame = 0;  // 1 in the frame of the bonus event, 0 before it
  std::vector<Sparkle> sparkles;
  int match_frame = 0;  // the frame in which the code matched, 0 if none
};

class FramesTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    scene_test::SceneTest::SetUp();
    if (HasFatalFailure()) return;
    own_.background = Load("./pictures/pink-purple-circle.png");
    own_.frame = Load("./pictures/purple_frame1.png");
    own_.star = Load("./pictures/big_yellow_star_left.png");
    const char* const tiles[] = {"./pictures/catess2-transparency.png", "./pictures/catess3-transparency.png",
                                 "./pictures/catess4-transparency.png", "./pictures/catess5-transparency.png"};
    for (int n = 0; n < 4; ++n) {
      own_.tiles[n] = Load(tiles[n]);
      platform::CentreImageHandle(own_.tiles[n]);
    }
    own_.gold_tile = Load("./pictures/catgold.png");
    platform::CentreImageHandle(own_.gold_tile);
    own_.gold_cat = Load("./pictures/catgold.png");
    const char* const flicks[] = {"./pictures/flick1.png", "./pictures/flick2.png", "./pictures/flick3.png",
                                  "./pictures/flick4.png"};
    for (int n = 0; n < 4; ++n) own_.flicks[n] = Load(flicks[n]);
    own_.bubble = Load("./pictures/i_have_got_the_midas_touch.png");
    own_.font = platform::LoadImageFont(support::CardFileUrl("./fonts/WELTRON2.TTF"), 50, platform::SMOOTHFONT);
    ASSERT_FALSE(own_.font.IsNull());
  }

  static Ref<TImage> Load(const char* name) {
    Ref<TImage> image = platform::LoadImage(support::CardFileUrl(name), 0);
    EXPECT_FALSE(image.IsNull()) << name;
    return image;
  }

  // Makes the six sparkles anew, as start-up does, from the first seed whose
  // sparkles satisfy `wanted`; gives them as that seed's draws place them.
  template <class Wanted>
  std::vector<Sparkle> RemakeSparkles(Wanted wanted) {
    auto draw = [] {
      std::vector<Sparkle> sparkles;
      for (int i = 0; i < 6; ++i) {
        Sparkle s{};
        s.x = platform::RandomInt(10, 50);
        s.y = platform::RandomInt(426, 479);
        s.first_step = platform::RandomInt(1, 4);
        sparkles.push_back(s);
      }
      return sparkles;
    };
    const std::int32_t seed = SeedSoThat([&] { return wanted(draw()); });
    std::vector<Sparkle> sparkles = draw();
    support::RemakeSparkles(v(), seed);
    return sparkles;
  }

  // Frame 125, layer 5's first: no blink, the bonus event; frames 126 to
  // `last`: no blink.
  static void SeedBonusEventThenNoBlinkTo(int last) {
    SeedSoThat([last] {
      const auto first = DrawBoth();
      if (first.blink > 395 || first.bonus <= 999) return false;
      for (int f = 126; f <= last; ++f) {
        if (platform::RandomInt(400, 1) > 395) return false;
      }
      return true;
    });
  }

  // The frame `s` through the platform's calls, from a cleared screen, with
  // every piece of drawing state it relies on set here.
  void DrawByHand(const Scene& s) {
    const int f = s.frame;
    platform::Cls();
    platform::SetBlend(platform::ALPHABLEND);
    platform::SetColor(255, 255, 255);
    platform::SetRotation(0.0f);

    platform::SetAlpha(Opacity(0, f));
    platform::DrawImage(own_.background, 0.0f, 0.0f, 0);

    // The tiles change picture in the frame after the match.
    const bool gold = s.match_frame != 0 && f > s.match_frame;
    for (int n = 1; n <= 4 && Drawn(n, f); ++n) {
      platform::SetAlpha(Opacity(n, f));
      platform::SetRotation(static_cast<float>(f % 361));
      for (const Point& p : TilePlaces(n, f - FirstFrame(n))) {
        platform::DrawImage(gold ? own_.gold_tile : own_.tiles[n - 1], static_cast<float>(p.x), static_cast<float>(p.y),
                            0);
      }
      platform::SetRotation(0.0f);
    }

    if (Drawn(5, f)) {
      platform::SetAlpha(Opacity(5, f));
      platform::DrawImage(own_.frame, 0.0f, 0.0f, 0);
      platform::DrawImage(own_.star, 0.0f, 0.0f, 0);
      if (s.blink_frame != 0) {
        platform::SetColor(255, 204, 0);
        platform::DrawRect(530.0f, 364.0f, 61.0f, static_cast<float>(EyelidHeight(s.blink_frame)));
        platform::SetColor(255, 255, 255);
      }
      if (s.bonus_frame != 0) {
        platform::DrawImage(own_.gold_cat, static_cast<float>(std::min(s.bonus_frame - 65, 0)), 426.0f, 0);
        for (const Sparkle& sparkle : s.sparkles) {
          const int step = SparkleStep(sparkle.first_step, s.bonus_frame);
          if (step != 0) {
            platform::DrawImage(own_.flicks[step - 1], static_cast<float>(sparkle.x), static_cast<float>(sparkle.y), 0);
          }
        }
      }
      if (s.match_frame != 0 && f >= s.match_frame) platform::DrawImage(own_.bubble, 0.0f, 0.0f, 0);
      const int caption = CaptionShown(f - FirstFrame(5) + 1);
      if (caption != 0) {
        const Ref<platform::String> text = platform::MakeString(kCaptions[caption - 1]);
        platform::SetImageFont(own_.font);
        const int x = 320 - platform::TextWidth(text) / 2;
        platform::DrawText(text, static_cast<float>(x), 5.0f);
      }
    }
    platform::SetAlpha(1.0f);
  }

  // The card's last frame against the same frame drawn by hand.
  void ExpectAsDrawnByHand(const Scene& s, const std::string& name) {
    const scene_test::Screen card = scene_test::GrabScreen();
    DrawByHand(s);
    EXPECT_TRUE(scene_test::SameFrame(card, scene_test::GrabScreen(), name)) << "frame " << s.frame;
  }

 private:
  struct {
    Ref<TImage> background, frame, star, tiles[4], gold_tile, gold_cat, flicks[4], bubble;
    Ref<platform::TImageFont> font;
  } own_;
};

// Frame 99: the background and tile layers 1 to 3 each at its own opacity
// part way in (alpha 252, 191, 127 and 63 of 255), the tiles turned by 99
// degrees, layer 2's first column wrapped to the right edge.
TEST_F(FramesTest, FadingLayersOfTurnedTilesOverTheBackground) {
  Frames(99);
  ExpectAsDrawnByHand({.frame = 99, .blink_frame = 0, .bonus_frame = 0, .sparkles = {}, .match_frame = 0},
                      "fading-layers");
}

// Frame 144: layer 5 at 0.2 over tile layers 2 to 4 still fading in (0.95,
// 0.7, 0.45); a blink in its sixth frame; the bonus event came with layer 5's
// first frame, so the cat has slid to x -45, under sparkles that show the
// three pictures this bonus frame can show.
TEST_F(FramesTest, LayerFiveFadingInWithABlinkAndTheBonusCatSliding) {
  const std::vector<Sparkle> sparkles = RemakeSparkles([](const std::vector<Sparkle>& made) {
    auto shows = [&](int picture) {
      return std::any_of(made.begin(), made.end(),
                         [&](const Sparkle& s) { return SparkleStep(s.first_step, 20) == picture; });
    };
    // One of them over the cat's visible columns, 0 to 18.
    const bool over_cat = std::any_of(made.begin(), made.end(),
                                      [](const Sparkle& s) { return s.x <= 12 && SparkleStep(s.first_step, 20) != 0; });
    return shows(1) && shows(3) && shows(4) && over_cat;
  });
  Frames(124);
  SeedBonusEventThenNoBlinkTo(138);
  Frames(14);
  // Frame 139: a blink starts.
  SeedSoThat([] { return platform::RandomInt(400, 1) > 395; });
  Frames(6);
  ExpectAsDrawnByHand({.frame = 144, .blink_frame = 6, .bonus_frame = 20, .sparkles = sparkles, .match_frame = 0},
                      "blink-and-slide");
}

// Frames 136 and 137: the code typed from the frame after the bonus event on
// matches in frame 136, which shows the bubble over tiles still of their own
// pictures; frame 137 shows the gold cat on every tile. Layers 2 to 5 are
// still fading in.
TEST_F(FramesTest, TheBubbleAndTheGoldTilesAfterTheCodeMatches) {
  // Between them, this test and the one before show all four sparkle pictures.
  const std::vector<Sparkle> sparkles = RemakeSparkles([](const std::vector<Sparkle>& made) {
    for (int picture = 2; picture <= 4; ++picture) {
      if (std::none_of(made.begin(), made.end(),
                       [&](const Sparkle& s) { return SparkleStep(s.first_step, 12) == picture; })) {
        return false;
      }
    }
    return true;
  });
  Frames(124);
  SeedBonusEventThenNoBlinkTo(137);
  Frame();
  for (const char* keys : {"h", "a", "p", "p", "y", "k", "i", "t", "t", "e", "n"}) {
    support::HitKeys(keys);
    Frame();
  }
  ExpectAsDrawnByHand({.frame = 136, .blink_frame = 0, .bonus_frame = 12, .sparkles = sparkles, .match_frame = 136},
                      "match");
  Frame();
  ExpectAsDrawnByHand({.frame = 137, .blink_frame = 0, .bonus_frame = 13, .sparkles = sparkles, .match_frame = 136},
                      "after-match");
}

}  // namespace
