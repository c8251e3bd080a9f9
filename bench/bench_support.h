#pragma once

// What the benchmarks share: each runs on our CPU back end, on the GPU back
// end over SDL's software renderer, and, under X, on the GPU back end over
// the renderer SDL picks there (OpenGL).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/sdl_display.h"
#include "tests/support/display.h"

// No X display and no video driver asked for: SDL's window-less display.
inline void UseSomeDisplay() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) support::UseWindowlessDisplay();
}

// The back ends a benchmark of the card runs on, each named at the end of
// the benchmark's name.
enum class BenchBackend {
  kCpu,          // "cpu": our CPU back end
  kSdlSoftware,  // "sdl_software": the GPU back end on SDL's software renderer
  kSdlPick,      // "sdl_pick": the GPU back end on the renderer SDL picks under X (OpenGL)
};

inline void ChooseBackend(BenchBackend backend) {
  platform::ForceBackend(backend == BenchBackend::kCpu ? platform::BackendChoice::kCpu : platform::BackendChoice::kGpu);
  if (backend == BenchBackend::kSdlSoftware) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  } else {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
}

inline void EndBackendChoice() {
  platform::ForceBackend(platform::BackendChoice::kAutomatic);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

// Registers `name`/cpu, `name`/sdl_software and, where DISPLAY is set,
// `name`/sdl_pick, each running benchmark(state, back end) in milliseconds of
// real time, five times over. Gives 0, for a static to keep.
template <class Benchmark>
int OnEachBackend(const std::string& name, Benchmark benchmark) {
  const struct {
    BenchBackend backend;
    const char* name;
  } backends[] = {
      {BenchBackend::kCpu, "cpu"}, {BenchBackend::kSdlSoftware, "sdl_software"}, {BenchBackend::kSdlPick, "sdl_pick"}};
  for (const auto& b : backends) {
    if (b.backend == BenchBackend::kSdlPick && std::getenv("DISPLAY") == nullptr) continue;
    benchmark::RegisterBenchmark(
        (name + "/" + b.name).c_str(),
        [benchmark, backend = b.backend](benchmark::State& state) { benchmark(state, backend); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return 0;
}
