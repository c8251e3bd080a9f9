#pragma once

// Inside the platform: what the drawing calls need from whatever makes the
// pixels. graphics.cpp keeps the drawing state and talks only to a Backend.
// sdl_display.h opens the window and picks one of the two back ends:
//   - the GPU one over SDL_Renderer (gpu_backend.h), on real graphics
//     hardware;
//   - the CPU one (cpu_backend.h), our rasteriser into a buffer of the
//     display's size shown through the window's own pixels, everywhere else.

#include <cstdint>
#include <string>

#include "platform/blend.h"
#include "platform/image.h"
#include "platform/pixmap.h"
#include "platform/raster.h"

namespace platform {

// What one draw paints with: the rasteriser's, the one type both back ends take.
using Paint = raster::Paint;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void Clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) = 0;
  // The picture's top-left corner at (x, y) before turning, turned by
  // `degrees` (clockwise on the screen) about the point (pivot_x, pivot_y)
  // of the picture.
  virtual void DrawPicture(TImage& image, float x, float y, float pivot_x, float pivot_y, float degrees,
                           const Paint& paint) = 0;
  // A filled rectangle from (x, y), `width` and `height` along the turned
  // axes, turned by `degrees` about (x, y).
  virtual void FillRect(float x, float y, float width, float height, float degrees, const Paint& paint) = 0;
  virtual void Present() = 0;
  // The back buffer inside the rectangle; pixels outside the display stay
  // transparent black.
  virtual Ref<TPixmap> Read(int x, int y, int width, int height) = 0;

  // Vertical sync: kept only when three test flips each took about one
  // refresh period. False when there is none to keep.
  virtual bool SettleVSync(int hertz) = 0;
  virtual void SetVSync(bool on) = 0;
  // Hides the pointer while it is over the window.
  virtual void HidePointer() = 0;
  // "cpu", or "gpu" and the renderer's name: for tests and benchmarks.
  virtual std::string Name() const = 0;
};

}  // namespace platform
