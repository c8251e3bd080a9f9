// DrawStyledText: the font it selects, where it puts the text, the shadow and
// the colour it leaves behind. Each case is compared, pixel for pixel, with
// the same text drawn by hand where it belongs.

#include <functional>
#include <string>
#include <vector>

#include "scene_test_support.h"

namespace {

using kittycard::DrawStyledText;
using platform::MakeString;
using platform::Ref;
using platform::String;

// Each render starts from the same reset state, so two renders of the same text are equal byte for
// byte only if both drew the same pixels in the same place.
class StyledTextTest : public scene_test::SceneTest {
 protected:
  // The back buffer after `draw` on a black screen.
  std::vector<std::uint8_t> Render(const std::function<void()>& draw) {
    // The default font (null), white and a clear screen are set before `draw`, so no font or
    // colour left by an earlier case or render reaches the next one.
    platform::SetImageFont(nullptr);
    platform::SetColor(255, 255, 255);
    platform::Cls();
    draw();
    return scene_test::GrabScreen().pixmap().pixels;
  }
};

// Only the first three bytes of each four-byte pixel are tested, so the fourth byte is ignored; an
// empty buffer counts as black.
bool AllBlack(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] | pixels[i + 1] | pixels[i + 2]) return false;
  }
  return true;
}

TEST_F(StyledTextTest, OnlyTheExactNameWel50SelectsTheCaptionFont) {
  ASSERT_FALSE(kittycard::fntCaption.IsNull());
  struct Case {
    std::u16string name;
    bool caption_font;
  };
  // Only the exact name selects the caption font: a different case, a shorter name, a trailing
  // space, the empty name and any other name all leave the default (null) font selected.
  const Case cases[] = {{u"wel50", true}, {u"", false},       {u"WEL50", false},
                        {u"wel5", false}, {u"wel50 ", false}, {u"Arial", false}};
  const Ref<String> text = MakeString(u"Minou");
  for (const Case& c : cases) {
    SCOPED_TRACE(scene_test::Utf8(MakeString(c.name)));
    // Start from the other font, so that the call has to choose.
    platform::SetImageFont(c.caption_font ? Ref<platform::TImageFont>() : kittycard::fntCaption);
    EXPECT_EQ(DrawStyledText(text, MakeString(c.name), 255, 255, 255, 0, 0, 0, 0, 10, 10, 0), 0);
    const Ref<platform::TImageFont> expected = c.caption_font ? kittycard::fntCaption : Ref<platform::TImageFont>();
    // The selected font is compared by object identity, not by any property of the font.
    EXPECT_EQ(platform::GetImageFont().object(), expected.object());
  }
}

TEST_F(StyledTextTest, AlignOneCentresByIntegerHalvesOtherValuesKeepX) {
  struct Case {
    std::u16string text;
    bool caption_font;
    int x, align;
    int expected_x;  // -1000: centred on the caption font's own width
  };
  const std::u16string wide(100, u'W');  // 800 pixels in the default font
  // With align 1 the passed x (7) is ignored and the text is centred on column 320 by integer
  // halves: "abc" is 24 pixels wide, so 320 - 24 / 2 = 308; "abcde" is 40 wide, giving 300; the
  // 800-pixel text gives -80, off the left edge. Every align other than 1 (0, 2, 3, -1, 7) keeps x
  // at 17.
  const Case cases[] = {
      {u"abc", false, 7, 1, 308},
      {u"abcde", false, 7, 1, 300},
      {wide, false, 7, 1, -80},
      {u"Tout c'ki faut \u00e0 un minou...", true, 0, 1, -1000},
      {u"...et des bisous !", true, 0, 1, -1000},
      {u"Minou", true, 0, 1, -1000},  // an odd width: each half loses its remainder
      {u"abc", false, 17, 0, 17},
      {u"abc", false, 17, 2, 17},
      {u"abc", false, 17, 3, 17},
      {u"abc", false, 17, -1, 17},
      {u"abc", false, 17, 7, 17},
  };
  for (const Case& c : cases) {
    const Ref<String> text = MakeString(c.text);
    SCOPED_TRACE(scene_test::Utf8(text).substr(0, 20) + " align " + std::to_string(c.align));
    const Ref<String> font_name = MakeString(c.caption_font ? u"wel50" : u"");
    int x = c.expected_x;
    // The caption font's widths are measured at run time rather than written in, using the same
    // rule: a width of 41 gives 41 / 2 = 20 and x = 300.
    if (x == -1000) {
      platform::SetImageFont(kittycard::fntCaption);
      const int width = platform::TextWidth(text);
      // Asserting an odd width makes sure the truncating half is actually exercised by one case.
      if (c.text == u"Minou") {
        ASSERT_EQ(width % 2, 1) << "pick a text of odd width";
      }
      x = 320 - width / 2;
    }
    // The styled call gets the case's own x and align, while the hand-drawn text goes straight to
    // the expected x; they match only if DrawStyledText computed that x.
    const auto styled = Render([&] { DrawStyledText(text, font_name, 255, 255, 255, 0, 0, 0, 0, c.x, 40, c.align); });
    const auto by_hand = Render([&] {
      platform::SetImageFont(c.caption_font ? kittycard::fntCaption : Ref<platform::TImageFont>());
      platform::DrawText(text, static_cast<float>(x), 40.0f);
    });
    // Without this check, two empty renders would compare equal and pass.
    EXPECT_FALSE(AllBlack(styled));
    EXPECT_TRUE(styled == by_hand) << "not drawn at x " << x;
  }
}

// Empty centred text: the call still switches to the caption font and gives back the caller's
// colour, yet no pixel changes.
TEST_F(StyledTextTest, EmptyTextCentredDrawsNothingButStillSelectsAndRestores) {
  const auto styled = Render([&] {
    platform::SetColor(10, 20, 30);
    DrawStyledText(MakeString(u""), MakeString(u"wel50"), 255, 0, 0, 1, 0, 255, 0, 0, 5, 1);
    int r = 0, g = 0, b = 0;
    platform::GetColor(r, g, b);
    // Packing the three channels into one number lets a single comparison check all of them.
    EXPECT_EQ(r * 65536 + g * 256 + b, 10 * 65536 + 20 * 256 + 30);
    EXPECT_EQ(platform::GetImageFont().object(), kittycard::fntCaption.object());
  });
  EXPECT_TRUE(AllBlack(styled));
}

TEST_F(StyledTextTest, ShadowOnlyForOneOnePixelRightAndDownUnderTheText) {
  const Ref<String> text = MakeString(u"Bisous");
  const Ref<String> font_name = MakeString(u"wel50");
  platform::SetImageFont(kittycard::fntCaption);
  // The expected x is computed once, before the loop, in the caption font with the same centring
  // rule.
  const int x = 320 - platform::TextWidth(text) / 2;
  // Only 1 draws a shadow; 0, 2 and -1 must all draw the text alone.
  for (int shadow : {1, 0, 2, -1}) {
    SCOPED_TRACE("shadow " + std::to_string(shadow));
    int after[3] = {};
    const auto styled = Render([&] {
      platform::SetColor(90, 91, 92);
      DrawStyledText(text, font_name, 0, 255, 0, shadow, 255, 0, 0, 0, 100, 1);
      platform::GetColor(after[0], after[1], after[2]);
    });
    EXPECT_EQ(after[0] * 65536 + after[1] * 256 + after[2], 90 * 65536 + 91 * 256 + 92) << "colour not restored";
    const auto by_hand = Render([&] {
      platform::SetImageFont(kittycard::fntCaption);
      // The shadow is drawn first, in the shadow colour, one pixel right and down, so the text
      // drawn after it covers the pixels where the two overlap.
      if (shadow == 1) {
        platform::SetColor(255, 0, 0);
        platform::DrawText(text, static_cast<float>(x + 1), 101.0f);
      }
      platform::SetColor(0, 255, 0);
      platform::DrawText(text, static_cast<float>(x), 100.0f);
    });
    EXPECT_TRUE(styled == by_hand);
  }
}

TEST_F(StyledTextTest, TextWidthAfterTheCallMeasuresInTheFontItSelected) {
  const Ref<String> text = MakeString(u"Minou");
  DrawStyledText(text, MakeString(u"wel50"), 255, 255, 255, 0, 0, 0, 0, 0, 5, 0);
  platform::SetImageFont(kittycard::fntCaption);
  const int caption_width = platform::TextWidth(text);
  platform::SetImageFont(nullptr);
  const int default_width = platform::TextWidth(text);
  // The two later checks can tell the fonts apart only if their widths differ.
  ASSERT_NE(caption_width, default_width);
  DrawStyledText(text, MakeString(u"wel50"), 255, 255, 255, 0, 0, 0, 0, 0, 5, 0);
  EXPECT_EQ(platform::TextWidth(text), caption_width);
  // "x" is not "wel50", so the default font must be left selected.
  DrawStyledText(text, MakeString(u"x"), 255, 255, 255, 0, 0, 0, 0, 0, 5, 0);
  EXPECT_EQ(platform::TextWidth(text), default_width);
}

}  // namespace
