/*
 * Turns font files into glyph pictures for drawing text. A TImageFont owns a FontData holding the
 * file's bytes, an optional FreeType face that reads those bytes in place, and a cache from UTF-16
 * code unit to glyph. GlyphOf fills the cache on first use, either from the face or from the 8 x
 * 16 default bitmap. TextWidth, DrawText and GlyphPicture all use GlyphOf on the selected font,
 * falling back to the default font. StartFontModule registers the default font as an embedded file
 * and loads it through the same URL path as other fonts.
 */
#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>

#include "platform/embedded.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "platform/runtime.h"

namespace platform {

struct FontData {
  struct Glyph {
    bool present = false;  // false: the font has no glyph for this code unit
    int advance = 0;       // whole pixels
    int x = 0;             // picture's top-left, from the pen and the top of the line
    int y = 0;
    Ref<TImage> picture;  // Null for a glyph with no pixels to draw
  };

  std::vector<std::uint8_t> file;  // the font's own copy; the face reads it while it lives
  FT_Face face = nullptr;          // nullptr: the default font, drawn from `file` as 8 x 16 cells
  bool unicode = false;            // the face's Unicode map is selected
  std::unordered_map<char16_t, Glyph> glyphs;

  FontData() = default;
  FontData(const FontData&) = delete;
  FontData& operator=(const FontData&) = delete;
  // The face reads `file` in place, so it is closed here in the body, before member destruction
  // frees `file`.
  ~FontData() {
    glyphs.clear();
    if (face != nullptr) FT_Done_Face(face);
  }
};

// Defined where FontData is complete, so that TImageFont's unique_ptr can delete it from code that
// sees only the forward declaration.
void FontDataDeleter::operator()(FontData* data) const { delete data; }

namespace {

using Glyph = FontData::Glyph;

constexpr TypeDescription kTImageFontType{"TImageFont", nullptr, 0};

// The default font: 8 x 16 cells for the codes 32 to 127, one byte a row,
// bit 7 the leftmost pixel.
constexpr unsigned char kDefaultFontGlyphs[] = {
#include "platform/default_font_8x16.inc"
};
constexpr unsigned char kDefaultFontLicence[] = {
#include "platform/default_font_license.inc"
};
constexpr int kDefaultFirst = 32;
constexpr int kDefaultLast = 127;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
static_assert(sizeof(kDefaultFontGlyphs) == std::size_t{kDefaultLast - kDefaultFirst + 1} * kCellHeight);

// FreeType takes no pixel size above this; asking more would only spin the
// downward search.
constexpr int kLargestPixelSize = 0xFFFF;

struct FontState {
  FT_Library library = nullptr;
  Ref<TImageFont> default_font;
  Ref<TImageFont> selected;  // Null: the default font
};

// Never destroyed: pictures must not outlive the display's teardown at exit.
FontState& State() {
  static FontState* state = new FontState;
  return *state;
}

FT_Library Library() {
  FontState& state = State();
  // Started on the first call. A failure leaves the library null, so each later call tries again
  // and prints the message again.
  if (state.library == nullptr && FT_Init_FreeType(&state.library) != 0) {
    state.library = nullptr;
    std::fprintf(stderr, "Cannot start the font engine (FreeType)\n");
  }
  return state.library;
}

FontData& DataOf(const TImageFont& font) { return *font.data; }

// A picture in white whose alpha is the coverage, so that drawing tints it
// with the current colour. `border` adds that many transparent pixels around it.
Ref<TImage> CoveragePicture(int width, int height, int border, int flags, const std::uint8_t* coverage,
                            std::ptrdiff_t pitch) {
  Ref<TPixmap> pixmap = CreatePixmap(width + 2 * border, height + 2 * border);
  std::vector<std::uint8_t>& px = pixmap->pixels;
  // Sets the colour channels to white across the whole pixmap, border included, at 4 bytes a pixel
  // with alpha at offset 3. Only the inner width x height area takes its alpha from the coverage.
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = coverage + row * pitch;
    for (int col = 0; col < width; ++col) pixmap->PixelPtr(col + border, row + border)[3] = src[col];
  }
  return LoadImage(pixmap, flags);
}

Glyph MakeDefaultGlyph(const FontData& data, char16_t code) {
  Glyph glyph;
  if (code < kDefaultFirst || code > kDefaultLast) return glyph;
  glyph.present = true;
  glyph.advance = kCellWidth;
  // The table holds 16 bytes per code, so code 65 starts 33 * 16 = 528 bytes in. LoadDefaultFont
  // checked that the file has exactly the table's size.
  const std::uint8_t* rows = data.file.data() + static_cast<std::ptrdiff_t>(code - kDefaultFirst) * kCellHeight;
  // A blank cell, such as the space, is present with its 8-pixel advance but has no picture, so
  // DrawText moves the pen without drawing.
  if (std::all_of(rows, rows + kCellHeight, [](std::uint8_t r) { return r == 0; })) return glyph;
  std::uint8_t coverage[kCellHeight][kCellWidth];
  for (int y = 0; y < kCellHeight; ++y) {
    // Bit 7 is column 0: a row byte of 0x81 lights columns 0 and 7.
    for (int x = 0; x < kCellWidth; ++x) coverage[y][x] = (rows[y] >> (7 - x)) & 1 ? 255 : 0;
  }
  glyph.picture = CoveragePicture(kCellWidth, kCellHeight, 0, 0, &coverage[0][0], kCellWidth);
  return glyph;
}

Glyph MakeFreeTypeGlyph(const TImageFont& font, FontData& data, char16_t code) {
  Glyph glyph;
  // Without a Unicode map the index stays 0, so every code comes out as a missing glyph.
  const FT_UInt index = data.unicode ? FT_Get_Char_Index(data.face, code) : 0;
  if (index == 0 || FT_Load_Glyph(data.face, index, FT_LOAD_RENDER) != 0) return glyph;
  const FT_GlyphSlot slot = data.face->glyph;
  glyph.present = true;
  // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel, so
  // 600 (9.375 px) gives 9.
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);

  // Any pixel format (1-bit strikes, 8-bit coverage) to 8-bit coverage, rows top down.
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  // An empty bitmap, like a space's, leaves a present glyph with no picture. Alignment 1 gives one
  // byte a pixel with no row padding.
  if (slot->bitmap.width > 0 && slot->bitmap.rows > 0 && FT_Bitmap_Convert(Library(), &slot->bitmap, &bitmap, 1) == 0) {
    // Converted values run from 0 to num_grays - 1. A 1-bit strike has 2 levels, so its 1 becomes
    // 255; values already spanning 0 to 255 are left alone.
    const int levels = std::max<int>(bitmap.num_grays, 2) - 1;
    if (levels != 255) {
      for (unsigned i = 0; i < bitmap.rows * static_cast<unsigned>(bitmap.pitch); ++i) {
        bitmap.buffer[i] = static_cast<std::uint8_t>(std::min(255, bitmap.buffer[i] * 255 / levels));
      }
    }
    const bool smooth = (font.style & SMOOTHFONT) != 0;
    // A smooth glyph gets a transparent one-pixel border, so that filtering fades its edges; x and
    // y move back by that pixel to keep the ink in place.
    const int border = smooth ? 1 : 0;
    glyph.x = slot->bitmap_left - border;
    // Measured from the line's top: with ascent 12 and bitmap_top 9, the picture starts 3 pixels
    // down.
    glyph.y = font.ascent - slot->bitmap_top - border;
    glyph.picture = CoveragePicture(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), border,
                                    smooth ? FILTEREDIMAGE | MIPMAPPEDIMAGE : 0, bitmap.buffer, bitmap.pitch);
  }
  FT_Bitmap_Done(Library(), &bitmap);
  return glyph;
}

// The glyph for `code`, made on its first use and kept with the font.
const Glyph& GlyphOf(const TImageFont& font, char16_t code) {
  FontData& data = DataOf(font);
  auto found = data.glyphs.find(code);
  if (found != data.glyphs.end()) return found->second;
  // A missing glyph is cached too, so the face is asked about each code only once. References into
  // an unordered_map survive rehashing, so returned glyphs stay valid while the font lives.
  Glyph glyph = data.face ? MakeFreeTypeGlyph(font, data, code) : MakeDefaultGlyph(data, code);
  return data.glyphs.emplace(code, std::move(glyph)).first->second;
}

Ref<TImageFont> NewFont(std::unique_ptr<FontData> data) {
  Ref<TImageFont> font = NewObject<TImageFont>(TImageFontClass);
  font->data.reset(data.release());
  return font;
}

Ref<TImageFont> LoadDefaultFont(const Ref<String>& url) {
  auto data = std::make_unique<FontData>();
  if (!LoadBytes(url, data->file) || data->file.size() != sizeof(kDefaultFontGlyphs)) return nullptr;
  Ref<TImageFont> font = NewFont(std::move(data));
  font->size = kCellHeight;
  font->height = kCellHeight;
  font->ascent = kCellHeight;  // the cells start at the top of the line
  font->descent = 0;
  return font;
}

TImageFont& DefaultFont() {
  StartFontModule();
  FontState& state = State();
  if (state.default_font.IsNull()) {
    // Reached when the embedded file was missing or the wrong size at start-up; the module never
    // loads it again.
    throw RuntimeError("The default font is missing: its glyphs did not load from their embedded file");
  }
  return *state.default_font;
}

TImageFont& CurrentFont() {
  FontState& state = State();
  return state.selected.IsNull() ? DefaultFont() : *state.selected;
}

}  // namespace

constinit const ClassRecord TImageFontClass =
    ObjectSubclassRecord(&kTImageFontType, sizeof(TImageFont), TImageFont::New, TImageFont::Delete);

int TImageFont::New(Object* self) { return NewInstance<TImageFont>(self, TImageFontClass); }

int TImageFont::Delete(Object* self) { return DeleteInstance<TImageFont>(self); }

Ref<TImageFont> LoadImageFont(const Ref<String>& url, int size, int style) {
  const std::string what = url.IsNull() ? std::string("(Null)") : url->ToUtf8();
  auto data = std::make_unique<FontData>();
  if (url.IsNull() || !LoadBytes(url, data->file)) {
    std::fprintf(stderr, "Cannot load font %s: nothing to open there\n", what.c_str());
    return nullptr;
  }
  if (data->file.empty()) {
    std::fprintf(stderr, "Cannot load font %s: the file is empty\n", what.c_str());
    return nullptr;
  }
  FT_Library library = Library();
  if (library == nullptr) return nullptr;
  if (FT_New_Memory_Face(library, data->file.data(), static_cast<FT_Long>(data->file.size()), 0, &data->face) != 0) {
    data->face = nullptr;
    std::fprintf(stderr, "Cannot load font %s: not a font the font engine reads\n", what.c_str());
    return nullptr;
  }
  data->unicode = FT_Select_Charmap(data->face, FT_ENCODING_UNICODE) == 0;

  int used = 0;
  // Takes the largest size at or below the request, capped at 0xFFFF, that FreeType accepts. A
  // request of 0 or less tries nothing and fails.
  for (int s = std::min(size, kLargestPixelSize); s >= 1; --s) {
    if (FT_Set_Pixel_Sizes(data->face, static_cast<FT_UInt>(s), static_cast<FT_UInt>(s)) == 0) {
      used = s;
      break;
    }
  }
  if (used == 0) {
    std::fprintf(stderr, "Cannot load font %s: no pixel size from %d down to 1 is accepted\n", what.c_str(), size);
    return nullptr;
  }

  // Taken before `data` moves into the font; the reference stays valid because the face itself
  // does not move.
  const FT_Size_Metrics& metrics = data->face->size->metrics;
  Ref<TImageFont> font = NewFont(std::move(data));
  font->size = used;
  font->style = style;
  // Metrics are in 26.6 fixed point and rounded to the nearest pixel. FreeType gives the descender
  // below the baseline as a negative value, so descent is negative too.
  font->height = static_cast<int>((metrics.height + 32) >> 6);
  font->ascent = static_cast<int>((metrics.ascender + 32) >> 6);
  font->descent = static_cast<int>((metrics.descender + 32) >> 6);
  return font;
}

void SetImageFont(const Ref<TImageFont>& font) { State().selected = font; }

Ref<TImageFont> GetImageFont() { return State().selected; }

int TextWidth(const Ref<String>& text) {
  if (text.IsNull()) return 0;
  const TImageFont& font = CurrentFont();
  int width = 0;
  for (char16_t code : text->View()) width += GlyphOf(font, code).advance;
  return width;
}

int TextHeight(const Ref<String>&) { return CurrentFont().height; }

void DrawText(const Ref<String>& text, float x, float y) {
  if (!GraphicsOpen()) throw RuntimeError("DrawText needs an open display (OpenGraphics)");
  if (text.IsNull()) return;
  const TImageFont& font = CurrentFont();
  // The line turns as a whole about (x, y) with the rotation; unturned, the
  // offsets stay whole pixels.
  const float angle = GetRotation() * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  int pen = 0;
  for (char16_t code : text->View()) {
    const Glyph& glyph = GlyphOf(font, code);
    // A code without a glyph neither draws nor moves the pen.
    if (!glyph.present) continue;
    if (!glyph.picture.IsNull()) {
      const float dx = static_cast<float>(pen + glyph.x);
      const float dy = static_cast<float>(glyph.y);
      // The offset from (x, y) is rotated by the angle: at 90 degrees, a glyph 10 pixels along the
      // line lands 10 pixels below (x, y).
      DrawImage(glyph.picture, x + dx * c - dy * s, y + dx * s + dy * c);
    }
    pen += glyph.advance;
  }
}

Ref<TImage> GlyphPicture(const Ref<TImageFont>& font, int code) {
  // Values outside 0 to 0xFFFF cannot be a UTF-16 code unit, so they give the Null object instead
  // of wrapping in the cast.
  if (code < 0 || code > 0xFFFF) return nullptr;
  const TImageFont& chosen = font.IsNull() ? DefaultFont() : *font;
  return GlyphOf(chosen, static_cast<char16_t>(code)).picture;
}

void StartFontModule() {
  static bool started = false;
  if (started) return;
  // Set first: later calls, including the one DefaultFont makes on each use, return at once.
  started = true;
  RegisterType(&TImageFontClass);
  // Each display starts with the default font.
  AddDisplayListener([] { SetImageFont(nullptr); }, nullptr);
  static const StaticString glyphs_name(u"platform/default-font-8x16.bin");
  static const StaticString licence_name(u"platform/default-font-LICENSE.txt");
  static const StaticString glyphs_url(u"incbin::platform/default-font-8x16.bin");
  // RegisterEmbeddedFile keeps the first entry under a name, so a file registered earlier under
  // this name is the one that loads, and only if it has the table's size.
  RegisterEmbeddedFile(glyphs_name, kDefaultFontGlyphs, static_cast<int>(sizeof(kDefaultFontGlyphs)));
  RegisterEmbeddedFile(licence_name, kDefaultFontLicence, static_cast<int>(sizeof(kDefaultFontLicence)));
  State().default_font = LoadDefaultFont(glyphs_url);
}

}  // namespace platform
