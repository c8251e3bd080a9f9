#pragma once

// Inside the rasteriser: the loops that touch pixels, one set per path.

#include <cstdint>

namespace platform::raster::detail {

// How a picture pixel lands, with the arithmetic of SDL's software renderer
// (so that the two back ends blend a picture pixel onto a screen pixel
// alike; they still differ inside and along turned pictures, where they
// sample different picture pixels): with no tint and no paint alpha it
// blends with shifts; as soon as either is in play, with divisions by 255.
enum class Mode {
  kBlendPlain,      // ALPHABLEND, paint 255, 255, 255, 255
  kBlendModulated,  // ALPHABLEND, any other paint
  kMasked,          // MASKBLEND: opaque where alpha x paint alpha reaches one half
  kSolid,           // SOLIDBLEND: the tinted pixel, whatever its alpha
};

struct Shading {
  Mode mode = Mode::kBlendPlain;
  std::uint32_t red = 255, green = 255, blue = 255, alpha = 255;
  bool tinted = false;               // a colour channel below 255
  std::uint32_t mask_threshold = 0;  // masked: the least picture alpha that shows (256: none)
};

// A stretch of a row worth drawing: `opaque` when every alpha in it is 255.
struct Run {
  int start;
  int length;
  bool opaque;
};

struct Kernels {
  // Shades the picture pixels (0xAARRGGBB) of the runs onto the canvas
  // pixels at the same places, only those in [lo, hi); `dst` and `src` point
  // at place lo. Pixels written get a top byte of 0; others are left as
  // they were.
  void (*shade_runs)(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                     const Shading& s);
  // n nearest picture pixels from (u, v) on, a step (du, dv) apart, all
  // inside the picture (16.16 fixed point).
  void (*sample)(const std::uint32_t* argb, int width, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv,
                 int n, std::uint32_t* out);
};

// x / 255 rounded down, for 0 <= x <= 255 * 255, without dividing.
constexpr unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

const Kernels& ScalarKernels();
// Null where this build or this processor cannot run them.
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();

}  // namespace platform::raster::detail
