/*
 * Keeps the drawing path in one variable, set at start-up to the fastest path this build and
 * processor can run; ForcePath changes it only to an available path.
 */
#include "platform/raster_paths.h"

#include "platform/raster_kernels.h"

namespace platform::raster::detail {

namespace {
Path BestPath() {
  if (Avx2Kernels()) return Path::kAvx2;
  if (Sse2Kernels()) return Path::kSse2;
  return Path::kScalar;
}
Path current_path = BestPath();
}  // namespace

bool PathAvailable(Path path) {
  switch (path) {
    case Path::kPlain:
    case Path::kScalar: return true;
    case Path::kSse2: return Sse2Kernels() != nullptr;
    case Path::kAvx2: return Avx2Kernels() != nullptr;
  }
  return false;
}

void ForcePath(Path path) {
  // An unavailable path is ignored, so CurrentPath never names kernels that are null here.
  if (PathAvailable(path)) current_path = path;
}
void UseBestPath() { current_path = BestPath(); }
Path CurrentPath() { return current_path; }

}  // namespace platform::raster::detail
