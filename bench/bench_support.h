#pragma once

// What the benchmarks share: each runs once on the renderer SDL picks and
// once on SDL's software renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

// state.range(0): 0 the renderer SDL picks, 1 the software renderer.
inline void ChooseRenderer(const benchmark::State& state) {
  if (state.range(0) == 1) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  } else {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
}

inline void Renderers(benchmark::internal::Benchmark* b) {
  b->ArgName("software")->Arg(0)->Arg(1);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

// The open display's video driver and renderer, found through SDL's window ids.
inline std::string RendererName() {
  for (Uint32 id = 64; id > 0; --id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
      return std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name;
    }
  }
  return "?";
}
