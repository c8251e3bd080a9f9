#pragma once

// Inside the rasteriser: which code draws. Every path gives the same pixels;
// tests and benchmarks force one to compare them.

namespace platform::raster::detail {

enum class Path {
  kPlain,  // the reference: one pixel at a time, straight from the rules
  kBest,   // the fastest this processor runs
};

// Draws from now on with `path`.
void ForcePath(Path path);
Path CurrentPath();

}  // namespace platform::raster::detail
