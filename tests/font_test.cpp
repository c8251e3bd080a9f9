/*
 * Tests the platform's text output: the built-in 8 x 16 cell font used while no image font is set,
 * image fonts loaded from embedded files through FreeType, and the glyph pictures made from them.
 * FontTest only initialises the platform, so it measures widths and metrics and compares a loaded
 * font with a ReferenceFace opened straight with FreeType at the same 50 pixels. FontDrawTest
 * draws on a display opened by DisplayTest and reads the screen back. Both suites register three
 * small files through RegisterTestFiles, and each test's TearDown puts the default font back so
 * the next test starts with it.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_fixture.h"
#include "platform/platform.h"
#include "tests/support/files.h"

namespace {

using namespace platform;

// 28 characters, and only the à lies outside codes 32 to 127, so the default font gives it 27
// cells of 8 pixels: 216.
const char16_t kCaption[] = u"Tout c'ki faut \u00e0 un minou...";

// Lets tests pass plain literals wherever a Ref<String> is asked for.
Ref<String> S(std::u16string_view text) { return MakeString(text); }

constexpr char kCaptionFontName[] = "./fonts/WELTRON2.TTF";

// The card's caption font, registered under its own name as the card does.
const EmbeddedAsset& CaptionFontFile() {
  // Throws instead of using ASSERT because gtest's fatal assertions only work in functions
  // returning void, and this one returns a reference.
  const EmbeddedAsset* asset = support::CardFile(kCaptionFontName);
  if (asset == nullptr) throw std::runtime_error("the caption font is not embedded");
  return *asset;
}

// The caption font opened straight with FreeType at 50 pixels per em, to
// compare the platform's image font with.
class ReferenceFace {
 public:
  // Each FreeType step runs only if the one before returned 0; on any failure ok_ stays false and
  // the destructor frees whatever was made.
  ReferenceFace() {
    const EmbeddedAsset& file = CaptionFontFile();
    // FreeType reads a memory face from the caller's buffer without copying it, so this relies on
    // the embedded asset living for the whole run.
    ok_ = FT_Init_FreeType(&library_) == 0 &&
          FT_New_Memory_Face(library_, file.data, static_cast<FT_Long>(file.size), 0, &face_) == 0 &&
          FT_Set_Pixel_Sizes(face_, 50, 50) == 0;
  }
  ~ReferenceFace() {
    // The face goes before the library it was made in; the null checks cover a constructor that
    // stopped early.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  // Copies would free the same face and library twice.
  ReferenceFace(const ReferenceFace&) = delete;
  ReferenceFace& operator=(const ReferenceFace&) = delete;

  bool ok() const { return ok_; }
  // Lets tests write face->size->metrics as if the wrapper were the FT_Face.
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// Size 50 matches ReferenceFace, so metrics and bitmaps can be compared directly.
Ref<TImageFont> LoadCaptionFont(int style = SMOOTHFONT) {
  return LoadImageFont(support::CardFileUrl(kCaptionFontName), 50, style);
}

// A bitmap-only font with one 16-pixel strike and a single glyph: 'A', a
// solid 8 x 16 block on the whole line (ascent 12, descent 4), advancing 10.
const char kBlockFont[] =
    "STARTFONT 2.1\n"
    "FONT -test-block-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
    "SIZE 16 75 75\n"
    "FONTBOUNDINGBOX 8 16 0 -4\n"
    "STARTPROPERTIES 5\n"
    "PIXEL_SIZE 16\n"
    "FONT_ASCENT 12\n"
    "FONT_DESCENT 4\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "ENDPROPERTIES\n"
    "CHARS 1\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 625 0\n"
    "DWIDTH 10 0\n"
    "BBX 8 16 0 -4\n"
    "BITMAP\n"
    "FF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// Bytes no font engine recognises, so loading must fail.
const char kNotAFont[] = "these bytes are no font at all";
// C++ allows no zero-length array; the single byte is never read, because the file is registered
// with size 0.
const std::uint8_t kNoBytes[1] = {0};

// Files of this program's own, registered once.
void RegisterTestFiles() {
  // A function-local static runs its initialiser once, even though both suites call this from
  // SetUpTestSuite.
  static const bool done = [] {
    static const StaticString block(u"test/block.bdf");
    static const StaticString junk(u"test/junk.ttf");
    static const StaticString empty(u"test/empty.ttf");
    // The sizeof - 1 drops the literal's terminating NUL from the registered file.
    RegisterEmbeddedFile(block, kBlockFont, static_cast<int>(sizeof kBlockFont - 1));
    RegisterEmbeddedFile(junk, kNotAFont, static_cast<int>(sizeof kNotAFont - 1));
    RegisterEmbeddedFile(empty, kNoBytes, 0);
    return true;
  }();
  (void)done;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitPlatform();
    RegisterTestFiles();
  }
  // Without this a font set by one test would change the widths the default-font tests expect.
  void TearDown() override { SetImageFont(nullptr); }
};

TEST_F(FontTest, DefaultFontAdvancesEightForCodes32To127AndNothingElse) {
  SetImageFont(nullptr);
  struct Case {
    std::u16string text;
    int width;
  };
  const Case cases[] = {
      {u"", 0},
      {u"abc", 24},
      {u"Hello", 40},
      {u" ", 8},
      // 127 is the last code with a glyph
      {u"~\x7f", 16},
      {u"\x1f", 0},
      {u"\x80", 0},
      {u"\u00e0", 0},
      {u"a\u00e0b", 16},
      {u"\u20ac\n\t", 0},
      {kCaption, 27 * 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextWidth(S(c.text)), c.width) << S(c.text)->ToUtf8();
  }
  // The default font's height is 16 whatever the text holds.
  EXPECT_EQ(TextHeight(S(u"abc")), 16);
}

TEST_F(FontTest, TheDefaultFontsDataAndLicenceAreRegisteredFiles) {
  std::vector<std::uint8_t> glyphs;
  ASSERT_TRUE(LoadBytes(S(u"incbin::platform/default-font-8x16.bin"), glyphs));
  // 96 glyphs for codes 32 to 127, one byte per row and 16 rows each.
  EXPECT_EQ(glyphs.size(), 96u * 16u);
  std::vector<std::uint8_t> licence;
  // The default font's licence is embedded beside its glyphs and is checked by its text.
  ASSERT_TRUE(LoadBytes(S(u"incbin::platform/default-font-LICENSE.txt"), licence));
  const std::string text(licence.begin(), licence.end());
  EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
  EXPECT_NE(text.find("Copyright (c) 2010-2014 Dimitar Toshkov Zhekov"), std::string::npos);
}

TEST_F(FontTest, SetImageFontNullSelectsTheDefaultFont) {
  Ref<TImageFont> font = LoadCaptionFont();
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  EXPECT_EQ(GetImageFont(), font);
  // The caption font's widths differ from the default's 24, and it has a glyph for à.
  EXPECT_NE(TextWidth(S(u"abc")), 24);
  EXPECT_GT(TextWidth(S(u"\u00e0")), 0);

  SetImageFont(nullptr);
  EXPECT_TRUE(GetImageFont().IsNull());
  EXPECT_EQ(TextWidth(S(u"abc")), 24);
  EXPECT_EQ(TextWidth(S(u"\u00e0")), 0);
}

// FreeType size metrics are 26.6 fixed point, so dividing by 64 gives whole pixels; the descender
// is negative and truncates toward zero.
TEST_F(FontTest, CaptionFontMetricsAreTheEnginesAt50PixelsAndTheCaptionFits) {
  Ref<TImageFont> font = LoadCaptionFont();
  ASSERT_FALSE(font.IsNull());

  ReferenceFace face;
  ASSERT_TRUE(face.ok());
  EXPECT_EQ(font->size, 50);
  EXPECT_EQ(font->style, SMOOTHFONT);
  EXPECT_EQ(font->ascent, face->size->metrics.ascender / 64);
  EXPECT_EQ(font->descent, face->size->metrics.descender / 64);
  EXPECT_EQ(font->height, face->size->metrics.height / 64);

  SetImageFont(font);
  const int width = TextWidth(S(kCaption));
  // The caption is wider than half the 640-pixel screen but still fits on it.
  EXPECT_GT(width, 320);
  EXPECT_LT(width, 640);
  EXPECT_EQ(TextHeight(S(kCaption)), font->height);
}

// The last two names show that a lowercase spelling of an existing file and an empty URL also give
// Null.
TEST_F(FontTest, BytesThatAreNoLoadableFontGiveTheNullObject) {
  const char16_t* urls[] = {
      u"incbin::test/junk.ttf",   // not a font
      u"incbin::test/empty.ttf",  // no bytes
      u"incbin::test/missing.ttf", u"incbin::./fonts/weltron2.ttf", u"",
  };
  for (const char16_t* url : urls) {
    EXPECT_TRUE(LoadImageFont(S(url), 50, SMOOTHFONT).IsNull()) << S(url)->ToUtf8();
  }
  // A null URL gives Null too, whatever the style.
  EXPECT_TRUE(LoadImageFont(nullptr, 50, 0).IsNull());
}

// The block font has a single 16-pixel strike: asking for 20 tries 20, 19, 18, 17, then 16, which
// it accepts; anything under 16 finds no size and gives Null.
TEST_F(FontTest, SizesAreTriedDownwardUntilTheFontAcceptsOne) {
  struct Case {
    int asked;
    int used;  // 0: the Null object
  };
  const Case cases[] = {{16, 16}, {20, 16}, {1000, 16}, {15, 0}, {1, 0}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    Ref<TImageFont> font = LoadImageFont(S(u"incbin::test/block.bdf"), c.asked, 0);
    if (c.used == 0) {
      EXPECT_TRUE(font.IsNull()) << c.asked;
    } else {
      ASSERT_FALSE(font.IsNull()) << c.asked;
      EXPECT_EQ(font->size, c.used);
      EXPECT_EQ(font->ascent, 12);
      // Descent is negative, as FreeType gives it.
      EXPECT_EQ(font->descent, -4);
    }
  }
}

TEST_F(FontTest, ACharacterWithoutAGlyphAddsNothing) {
  Ref<TImageFont> font = LoadImageFont(S(u"incbin::test/block.bdf"), 16, 0);
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  EXPECT_EQ(TextWidth(S(u"A")), 10);
  // Two A's at 10 each; Z has no glyph and adds 0.
  EXPECT_EQ(TextWidth(S(u"AZA")), 20);
  // Space has no glyph in the block font either, so none of the three adds width.
  EXPECT_EQ(TextWidth(S(u"\u00e0 Z")), 0);
  EXPECT_TRUE(GlyphPicture(font, 'Z').IsNull());
}

// Once the font is loaded, the registered bytes are overwritten; widths and glyph pictures must
// still match a font loaded from the untouched file.
TEST_F(FontTest, TheFontKeepsItsOwnCopyOfTheFile) {
  const EmbeddedAsset& file = CaptionFontFile();
  // Lives for the whole run, as the registry asks; overwritten once loaded.
  static std::vector<std::uint8_t> bytes;
  bytes.assign(file.data, file.data + file.size);
  static const StaticString name(u"test/overwritten.ttf");
  RegisterEmbeddedFile(name, bytes.data(), static_cast<int>(bytes.size()));
  Ref<TImageFont> font = LoadImageFont(S(u"incbin::test/overwritten.ttf"), 50, SMOOTHFONT);
  ASSERT_FALSE(font.IsNull());
  // 0xA5 is only filler, making the old bytes unusable as a font.
  std::fill(bytes.begin(), bytes.end(), 0xA5);

  Ref<TImageFont> reference = LoadCaptionFont();
  SetImageFont(reference);
  const int expected = TextWidth(S(kCaption));
  SetImageFont(font);
  EXPECT_EQ(TextWidth(S(kCaption)), expected);
  Ref<TImage> glyph = GlyphPicture(font, 'W');
  ASSERT_FALSE(glyph.IsNull());
  EXPECT_EQ(glyph->width, GlyphPicture(reference, 'W')->width);
  EXPECT_EQ(glyph->pixmap->pixels, GlyphPicture(reference, 'W')->pixmap->pixels);
}

TEST_F(FontTest, SmoothGlyphsHaveATransparentBorderAndFilteredFlags) {
  ReferenceFace face;
  ASSERT_TRUE(face.ok());
  ASSERT_EQ(FT_Load_Char(face.get(), 'W', FT_LOAD_RENDER), 0);
  const int width = static_cast<int>(face->glyph->bitmap.width);
  const int rows = static_cast<int>(face->glyph->bitmap.rows);

  struct Case {
    int style;
    int border;
    int flags;
  };
  // Smooth glyphs get a one-pixel border on each side and are filtered and mipmapped; plain and
  // bold glyphs are the engine's bitmap as it stands.
  const Case cases[] = {{0, 0, 0}, {SMOOTHFONT, 1, FILTEREDIMAGE | MIPMAPPEDIMAGE}, {BOLDFONT, 0, 0}};
  for (const Case& c : cases) {
    Ref<TImageFont> font = LoadCaptionFont(c.style);
    ASSERT_FALSE(font.IsNull());
    Ref<TImage> glyph = GlyphPicture(font, 'W');
    ASSERT_FALSE(glyph.IsNull());
    EXPECT_EQ(glyph->flags, c.flags) << c.style;
    ASSERT_EQ(glyph->width, width + 2 * c.border) << c.style;
    ASSERT_EQ(glyph->height, rows + 2 * c.border) << c.style;
    const TPixmap& px = *glyph->pixmap;
    int border_alpha = 0;
    for (int x = 0; x < glyph->width; ++x) {
      for (int y = 0; y < glyph->height; ++y) {
        const std::uint8_t* p = px.PixelPtr(x, y);
        // Glyph colour is always white; the coverage lives only in alpha, so drawing can tint it.
        EXPECT_EQ(p[0] & p[1] & p[2], 255) << "glyph pictures are white";
        // The border ring is c.border pixels wide; with border 0 no pixel is an edge and the sum
        // stays 0.
        const bool edge = x < c.border || y < c.border || x >= glyph->width - c.border || y >= glyph->height - c.border;
        if (edge) border_alpha += p[3];
      }
    }
    EXPECT_EQ(border_alpha, 0) << c.style;
  }
}

// FontTest opens no display, so drawing must raise RuntimeError.
TEST_F(FontTest, DrawTextNeedsAnOpenDisplay) {
  ASSERT_FALSE(GraphicsOpen());
  EXPECT_THROW(DrawText(S(u"abc"), 0, 0), RuntimeError);
}

// Drawing: white on black, alpha blending, so a pixel's brightness is the coverage.
class FontDrawTest : public DisplayTest {
 protected:
  // Base set-up runs first; the test files are registered as in FontTest.
  static void SetUpTestSuite() {
    DisplayTest::SetUpTestSuite();
    RegisterTestFiles();
  }
  void SetUp() override {
    DisplayTest::SetUp();
    // Alpha blending white over black makes each pixel's brightness equal to the glyph's coverage.
    SetBlend(ALPHABLEND);
    SetClsColor(0, 0, 0);
    Cls();
  }
  void TearDown() override {
    SetImageFont(nullptr);
    DisplayTest::TearDown();
  }

  struct Box {
    // Starting values lose to any real pixel in min and max; right staying negative means nothing
    // was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0: nothing drawn
  };
  // The rectangle around every pixel that is not black.
  static Box Ink() {
    // Reads the whole 640 x 480 screen; only RGB is looked at, so alpha plays no part.
    Ref<TPixmap> screen = GrabPixmap(0, 0, 640, 480);
    Box box;
    for (int y = 0; y < screen->height; ++y) {
      for (int x = 0; x < screen->width; ++x) {
        const std::uint8_t* p = screen->PixelPtr(x, y);
        if (p[0] | p[1] | p[2]) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x);
          box.bottom = std::max(box.bottom, y);
        }
      }
    }
    return box;
  }
};

TEST_F(FontDrawTest, DefaultFontCellsStartAtThePenAndTheTopOfTheLine) {
  std::vector<std::uint8_t> cells;
  ASSERT_TRUE(LoadBytes(S(u"incbin::platform/default-font-8x16.bin"), cells));
  SetColor(255, 128, 0);
  DrawText(S(u"H\u00e0H"), 100, 50);  // the à is skipped: the second H starts at 108

  Ref<TPixmap> screen = GrabPixmap(90, 40, 40, 36);
  for (int y = 0; y < screen->height; ++y) {
    for (int x = 0; x < screen->width; ++x) {
      // Position relative to the pen: screen x 109 gives cx = 9 % 8 = 1 in cell 1, the second H;
      // cy is the row from the top of the line.
      const int cx = (x + 90 - 100) % 8, cell = (x + 90 - 100) / 8, cy = y + 40 - 50;
      // Only two cells carry ink because the à is skipped.
      const bool inside = x + 90 >= 100 && cell < 2 && cy >= 0 && cy < 16;
      // The table starts at code 32 with 16 row bytes per glyph, the highest bit being the
      // leftmost pixel.
      const bool ink = inside && (cells[('H' - 32) * 16 + cy] >> (7 - cx)) & 1;
      const std::uint8_t* p = screen->PixelPtr(x, y);
      ASSERT_EQ(p[0], ink ? 255 : 0) << x + 90 << "," << y + 40;
      ASSERT_EQ(p[1], ink ? 128 : 0) << x + 90 << "," << y + 40;
      ASSERT_EQ(p[2], 0) << x + 90 << "," << y + 40;
    }
  }
  // Drawing text leaves the current colour as set.
  int red, green, blue;
  GetColor(red, green, blue);
  EXPECT_EQ(red, 255);
  EXPECT_EQ(green, 128);
  EXPECT_EQ(blue, 0);
}

TEST_F(FontDrawTest, BitmapGlyphLandsAtPenPlusBearingAndAscentMinusTop) {
  Ref<TImageFont> font = LoadImageFont(S(u"incbin::test/block.bdf"), 16, 0);
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  DrawText(S(u"AZA"), 200, 30);
  // Two solid 8 x 16 blocks from the top of the line, the second one advance (10) on.
  Ref<TPixmap> screen = GrabPixmap(195, 25, 30, 26);
  for (int y = 0; y < screen->height; ++y) {
    for (int x = 0; x < screen->width; ++x) {
      const int sx = x + 195, sy = y + 25;
      // Line top 30 plus ascent 12 minus the glyph's top 12 gives rows 30 to 45; the second A
      // starts one advance on, at 210.
      const bool ink = sy >= 30 && sy < 46 && ((sx >= 200 && sx < 208) || (sx >= 210 && sx < 218));
      EXPECT_EQ(screen->PixelPtr(x, y)[0], ink ? 255 : 0) << sx << "," << sy;
    }
  }
}

TEST_F(FontDrawTest, SmoothGlyphsLandWhereTheEnginePlacesThem) {
  ReferenceFace face;
  ASSERT_TRUE(face.ok());
  // Pen y is the top of the line, so glyph rows are placed against this ascent.
  const int ascent = static_cast<int>(face->size->metrics.ascender / 64);

  for (int style : {SMOOTHFONT, 0}) {
    Ref<TImageFont> font = LoadCaptionFont(style);
    ASSERT_FALSE(font.IsNull());
    SetImageFont(font);
    // à is included because the caption font has it, unlike the default font.
    for (char16_t letter : {u'H', u'q', u'\u00e0'}) {
      ASSERT_EQ(FT_Load_Char(face.get(), letter, FT_LOAD_RENDER), 0);
      const FT_GlyphSlot slot = face->glyph;
      Cls();
      DrawText(MakeString(std::u16string(1, letter)), 100, 5);
      const Box ink = Ink();
      ASSERT_GE(ink.right, 0) << "nothing drawn";
      // The engine's bitmap is the glyph's box, rounded out to whole pixels.
      const int left = 100 + slot->bitmap_left;
      // bitmap_top counts upward from the baseline, which lies ascent pixels below the pen.
      const int top = 5 + ascent - slot->bitmap_top;
      EXPECT_GE(ink.left, left) << style << " " << char(letter);
      // One pixel of slack at the start allows for rounding and for transparent or faint edge
      // pixels.
      EXPECT_LE(ink.left, left + 1) << style << " " << char(letter);
      EXPECT_GE(ink.top, top) << style << " " << char(letter);
      EXPECT_LE(ink.top, top + 1) << style << " " << char(letter);
      EXPECT_LE(ink.right, left + static_cast<int>(slot->bitmap.width) - 1) << style << " " << char(letter);
      EXPECT_LE(ink.bottom, top + static_cast<int>(slot->bitmap.rows) - 1) << style << " " << char(letter);
    }
  }
}

TEST_F(FontDrawTest, TextWidthIsThePenDistanceOfDrawText) {
  Ref<TImageFont> font = LoadCaptionFont();
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  const std::u16string caption = kCaption;
  const int width = TextWidth(S(caption));

  // The same text plus a bar drawn in one go, and in two with the bar put at
  // the measured width: the screens match only if the pen moved exactly that far.
  DrawText(S(caption + u"I"), 20, 5);
  Ref<TPixmap> whole = GrabPixmap(0, 0, 640, 120);
  Cls();
  DrawText(S(caption), 20, 5);
  // DrawText takes float coordinates; the bar starts where the measured width says the pen
  // stopped.
  DrawText(S(u"I"), static_cast<float>(20 + width), 5);
  Ref<TPixmap> parts = GrabPixmap(0, 0, 640, 120);
  EXPECT_EQ(whole->pixels, parts->pixels);
  // The ink must end before the bar's own advance runs out.
  EXPECT_LT(Ink().right, 20 + width + TextWidth(S(u"I")));
}

TEST_F(FontDrawTest, DrawTextPaintsInTheCurrentColour) {
  Ref<TImageFont> font = LoadCaptionFont();
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  SetColor(40, 200, 90);
  DrawText(S(u"Minou"), 10, 5);
  Ref<TPixmap> screen = GrabPixmap(0, 0, 320, 100);
  int opaque = 0;
  for (int y = 0; y < screen->height; ++y) {
    for (int x = 0; x < screen->width; ++x) {
      const std::uint8_t* p = screen->PixelPtr(x, y);
      // Coverage blends the colour over black: every channel keeps its share.
      EXPECT_LE(p[0], 40);
      EXPECT_LE(p[2], 90);
      // Green is 200/40 = 5 times red at every coverage, within 5 for rounding.
      EXPECT_NEAR(p[0] * 200.0 / 40.0, p[1], 5.0);
      if (p[0] == 40 && p[1] == 200 && p[2] == 90) ++opaque;
    }
  }
  // More than 100 fully covered pixels show the exact colour.
  EXPECT_GT(opaque, 100);
}

TEST_F(FontDrawTest, AGlyphsPictureIsMadeOnceAndKept) {
  Ref<TImageFont> font = LoadCaptionFont();
  ASSERT_FALSE(font.IsNull());
  SetImageFont(font);
  Ref<TImage> before = GlyphPicture(font, 'e');
  ASSERT_FALSE(before.IsNull());
  DrawText(S(u"ee"), 10, 5);
  // The picture gains a drawable once it is first drawn; the next draw must reuse that same
  // drawable.
  const ImageDrawable* drawable = before->drawable.get();
  EXPECT_NE(drawable, nullptr);
  DrawText(S(u"e"), 100, 5);
  EXPECT_EQ(GlyphPicture(font, 'e'), before);
  EXPECT_EQ(before->drawable.get(), drawable);

  SetImageFont(nullptr);
  // nullptr asks for the default font's pictures, which are kept the same way.
  Ref<TImage> cell = GlyphPicture(nullptr, 'e');
  DrawText(S(u"e"), 10, 100);
  DrawText(S(u"e"), 10, 100);
  EXPECT_EQ(GlyphPicture(nullptr, 'e'), cell);
  // 0xe0 lies outside codes 32 to 127, so the default font has no picture for it.
  EXPECT_TRUE(GlyphPicture(nullptr, 0xe0).IsNull());
}

}  // namespace
