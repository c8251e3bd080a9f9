// A caption font that does not load: the card plays on, with its captions in
// the default font.

#include "scene_test_support.h"

namespace {

using platform::MakeString;

class FontFallbackTest : public scene_test::SceneTest {
 protected:
  static void SetUpTestSuite() {
    // Registered before the card's own font, which is then refused.
    static const char kNotAFont[] = "these bytes are no font";
    platform::RegisterEmbeddedFile(MakeString(u"./fonts/WELTRON2.TTF"), kNotAFont, sizeof kNotAFont - 1);
  }
};

TEST_F(FontFallbackTest, CaptionsAreCentredAndDrawnInTheDefaultFontWithoutTheAccent) {
  EXPECT_TRUE(kittycard::fntCaption.IsNull());
  SkipToFullScene();
  Frame();
  EXPECT_EQ(v().iCaptionIndex, 1);
  EXPECT_TRUE(platform::GetImageFont().IsNull());
  // 27 of the caption's 28 characters have a glyph of 8 pixels: the a with
  // its grave accent has none.
  const auto caption = kittycard::Caption(1);
  EXPECT_EQ(platform::TextWidth(caption), 27 * 8);
  const scene_test::Screen drawn = scene_test::GrabScreen();

  // The caption by hand, white at (320 - 108, 5), over the same top band.
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1.0f);
  platform::DrawImage(v().imgFrame, 0.0f, 0.0f, 0);
  platform::DrawText(caption, 212.0f, 5.0f);
  const scene_test::Screen by_hand = scene_test::GrabScreen();
  int white = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto a = drawn.At(x, y), b = by_hand.At(x, y);
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "at " << x << ", " << y;
      white += drawn.Is(x, y, 255, 255, 255) ? 1 : 0;
    }
  }
  EXPECT_GT(white, 100);
}

}  // namespace
