#pragma once

// Image fonts: glyph pictures made from a TrueType font on first use, and the
// built-in 8 x 16 default font. Text y is the top of the line.

#include <cstdint>
#include <memory>
#include <vector>

#include "image.h"
#include "object.h"
#include "text.h"

namespace platform {

// Font styles (bits).
constexpr int BOLDFONT = 1;
constexpr int SMOOTHFONT = 4;

// The font engine's data: the font's own copy of the file, its glyph cache (font.cpp).
struct FontData;
struct FontDataDeleter {
  void operator()(FontData* data) const;
};

class TImageFont final : public Object {
 public:
  int size = 0;  // pixels per em actually used
  int style = 0;
  int height = 0;  // whole pixels, from the font engine
  int ascent = 0;
  int descent = 0;
  std::unique_ptr<FontData, FontDataDeleter> data;

  static int New(Object* self);
  static int Delete(Object* self);
};

extern const ClassRecord TImageFontClass;

// Loads a TrueType font from `url` at `size` pixels per em, trying smaller
// sizes when the font refuses one; the Null object when it cannot be loaded.
Ref<TImageFont> LoadImageFont(const Ref<String>& url, int size, int style);
// Selects the font for TextWidth and DrawText; the Null object selects the default font.
void SetImageFont(const Ref<TImageFont>& font);
// The selected font (the Null object while the default font is selected).
Ref<TImageFont> GetImageFont();
// Sum of the whole-pixel advances; characters without a glyph add nothing.
int TextWidth(const Ref<String>& text);
int TextHeight(const Ref<String>& text);
// Draws `text` with the pen starting at x and the top of the line at y, in the
// current colour, alpha and blend.
void DrawText(const Ref<String>& text, float x, float y);

// The picture DrawText draws for the code unit `code` in `font` (the Null
// object: the default font), made on first use and kept with the font; the
// Null object when there is nothing to draw.
Ref<TImage> GlyphPicture(const Ref<TImageFont>& font, int code);

// Registers TImageFont and the default font's files, loads the default font,
// and has each display that opens start with it.
void StartFontModule();

}  // namespace platform
