#pragma once

// Inside the rasteriser: which code draws. Every path gives the same pixels;
// tests and benchmarks force one to compare them.

namespace platform::raster::detail {

enum class Path {
  kPlain,   // the reference: every pixel of the box tested and sampled on its own
  kScalar,  // runs, spans and cached turned forms, one pixel at a time (any processor)
  kSse2,    // the same with 4 pixels at a time (x86-64)
  kAvx2,    // the same with 8 pixels at a time (x86-64 processors that have AVX2)
};

// Whether this build and this processor can run `path`.
bool PathAvailable(Path path);
// Draws from now on with `path` (when available; otherwise nothing changes).
void ForcePath(Path path);
// Back to the fastest available path.
void UseBestPath();
Path CurrentPath();

}  // namespace platform::raster::detail
