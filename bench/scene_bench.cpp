// The card itself: one frame of the whole scene once every layer is in, and
// the start-up up to the first frame. Without a display (no DISPLAY and no
// SDL_VIDEODRIVER) it runs on SDL's window-less driver.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/bench_support.h"
#include "demo/scene.h"
#include "platform/platform.h"

namespace {

using kittycard::MainVariables;

void UseSomeDisplay() {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
}

void EndCard(std::unique_ptr<MainVariables>& v) {
  kittycard::StopTimers(*v);
  v.reset();
  kittycard::fntCaption = nullptr;
  platform::SetImageFont(nullptr);
  platform::CloseGraphics();
}

// after_match: the bonus cat on every tile and the speech bubble over all.
void BM_SceneFrame(benchmark::State& state, bool after_match) {
  UseSomeDisplay();
  platform::InitPlatform();
  ChooseRenderer(state);
  auto v = std::make_unique<MainVariables>();
  try {
    kittycard::StartUp(*v, 0);
  } catch (const platform::RuntimeError& e) {
    state.SkipWithError(e.what());
    return;
  }
  platform::SeedRandom(2024);
  for (int frame = 1; frame <= 225; ++frame) {
    kittycard::FrameStep(*v);
    platform::Flip(0);
  }
  if (after_match) {
    v->bInBonusMode = 1;
    v->bCodeMatched = 1;
    v->imgTileUp = v->imgTileDown = v->imgTileLeft = v->imgTileRight = v->imgBonusCat;
  }
  for (auto _ : state) {
    kittycard::FrameStep(*v);
    platform::Flip(0);
  }
  EndCard(v);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  UseSomeDisplay();
  platform::InitPlatform();
  ChooseRenderer(state);
  for (auto _ : state) {
    auto v = std::make_unique<MainVariables>();
    try {
      kittycard::StartUp(*v, 0);
    } catch (const platform::RuntimeError& e) {
      state.SkipWithError(e.what());
      break;
    }
    kittycard::FrameStep(*v);
    platform::Flip(0);
    state.PauseTiming();
    EndCard(v);
    state.ResumeTiming();
  }
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

}  // namespace

BENCHMARK_CAPTURE(BM_SceneFrame, full_scene, false)->Apply(Renderers);
BENCHMARK_CAPTURE(BM_SceneFrame, after_match, true)->Apply(Renderers);
BENCHMARK(BM_StartUpToFirstFrame)->Apply(Renderers);
