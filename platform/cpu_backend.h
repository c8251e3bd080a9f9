#pragma once

// The CPU back end: our rasteriser, drawing into whatever pixels a window gives.

#include <memory>

#include "platform/backend.h"
#include "platform/raster.h"

namespace platform {

// A window's pixels are what the rasteriser draws on: 32-bit 0x00RRGGBB,
// `pitch` pixels a row, not owned.
using FrameBuffer = raster::Canvas;

// The window's own pixels, where the CPU back end's frames go.
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  // The whole window, which may be larger than the display (full screen on a
  // screen without the display's mode); empty when the window has no pixels
  // to give. Valid until they are asked for again: a window that has changed
  // size gives new ones then.
  virtual FrameBuffer Pixels() = 0;
  // Puts the rectangle of Pixels() on the screen.
  virtual void Show(int x, int y, int width, int height) = 0;
  virtual void HidePointer() = 0;
};

// Draws a display of `width` x `height` with our rasteriser.
std::unique_ptr<Backend> MakeCpuBackend(std::unique_ptr<FrameTarget> target, int width, int height);

}  // namespace platform
