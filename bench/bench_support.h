#pragma once

// What the benchmarks share: each runs on our CPU back end, on the GPU back
// end over SDL's software renderer, and, under X, on the GPU back end over
// the renderer SDL picks there (OpenGL).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/sdl_display.h"
#include "tests/support/display.h"

// No X display and no video driver asked for: SDL's window-less display.
inline void UseSomeDisplay() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) support::UseWindowlessDisplay();
}

// state.range(0): 0 the CPU back end, 1 SDL's software renderer, 2 the renderer SDL picks.
inline void ChooseBackend(const benchmark::State& state) {
  platform::ForceBackend(state.range(0) == 0 ? platform::BackendChoice::kCpu : platform::BackendChoice::kGpu);
  if (state.range(0) == 1) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  } else {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
}

inline void EndBackendChoice() {
  platform::ForceBackend(platform::BackendChoice::kAutomatic);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

inline void Backends(benchmark::internal::Benchmark* b) {
  b->ArgName("backend")->Arg(0)->Arg(1);
  if (std::getenv("DISPLAY") != nullptr) b->Arg(2);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}
