#pragma once

// Our software rasteriser: pictures and rectangles drawn into a 32-bit pixel
// buffer on one thread. It knows nothing of SDL or of the drawing state; the
// CPU back end feeds it.

#include <cstdint>
#include <memory>

#include "platform/blend.h"

namespace platform::raster {

// What one draw paints with: the drawing colour (each channel scales the
// picture's channel, 255 leaves it), the 8-bit alpha, and the blend mode
// (MASKBLEND, SOLIDBLEND, ALPHABLEND).
struct Paint {
  std::uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  int blend = ALPHABLEND;
};

// Where drawing lands: `pitch` pixels a row, top row first, each pixel
// 0x00RRGGBB (the top byte is neither read nor kept). Not owned.
struct Canvas {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// A picture made ready for drawing: its pixels with whatever makes drawing
// them cheap, worked out once. `rgba` is 8-bit red, green, blue, alpha,
// unpremultiplied, rows top down, copied in. `filtered` samples linearly
// where the picture is turned or lands between pixels; otherwise the nearest
// pixel is taken.
class Picture {
 public:
  Picture(const std::uint8_t* rgba, int width, int height, bool filtered);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int width() const;
  int height() const;

  struct Data;
  const Data& data() const { return *data_; }

 private:
  std::unique_ptr<Data> data_;
};

// Fills the whole canvas.
void Clear(const Canvas& canvas, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The picture's top-left corner at (x, y) before turning, turned by
// `degrees` (clockwise on the screen as the angle grows) about the point
// (pivot_x, pivot_y) of the picture. Pixel centres are sampled; whatever
// falls outside the canvas is clipped.
void DrawPicture(const Canvas& canvas, const Picture& picture, float x, float y, float pivot_x, float pivot_y,
                 float degrees, const Paint& paint);

// A filled rectangle with a corner at (x, y), `width` and `height` along the
// turned axes, turned by `degrees` about (x, y).
void FillRect(const Canvas& canvas, float x, float y, float width, float height, float degrees, const Paint& paint);

}  // namespace platform::raster
