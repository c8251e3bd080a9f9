#pragma once

// Pixel maps: 8-bit red, green, blue, alpha, rows top to bottom, unpremultiplied.

#include <cstdint>
#include <string>
#include <vector>

#include "object.h"
#include "text.h"

namespace platform {

class TPixmap final : public Object {
 public:
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA

  std::uint8_t* PixelPtr(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* PixelPtr(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }

  static int New(Object* self);
  static int Delete(Object* self);
};

extern const ClassRecord TPixmapClass;

// A new pixmap of the given size, every pixel transparent black.
Ref<TPixmap> CreatePixmap(int width, int height);

// Decodes the PNG at `url` (stored values as they are: no gamma or colour
// correction). On failure gives the Null object, and the reason in `why`
// when it is given.
Ref<TPixmap> LoadPixmap(const Ref<String>& url, std::string* why = nullptr);
// Same, from bytes in memory.
Ref<TPixmap> LoadPixmapPNG(const std::uint8_t* data, std::size_t size, std::string* why = nullptr);

}  // namespace platform
