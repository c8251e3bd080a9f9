// The card itself: one frame of the whole scene once every layer is in (and
// one after a match), the start-up up to the first frame, on each back end
// (bench_support.h); and what scaling the CPU back end's frame into a
// 1920 x 1080 full screen adds. Without a display (no DISPLAY and no
// SDL_VIDEODRIVER) it runs on SDL's window-less driver.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "demo/scene.h"
#include "platform/cpu_backend.h"
#include "platform/platform.h"
#include "tests/support/display.h"
#include "tests/support/scene.h"

namespace {

using kittycard::MainVariables;

// The card after its start-up; nullptr, the benchmark skipped, when it
// cannot start.
std::unique_ptr<MainVariables> StartCard(benchmark::State& state) {
  auto v = std::make_unique<MainVariables>();
  try {
    kittycard::StartUp(*v, 0);
  } catch (const platform::RuntimeError& e) {
    state.SkipWithError(e.what());
    support::EndScene(v);
  }
  return v;
}

// after_match: the bonus cat on every tile, the sparkles and the speech
// bubble over all.
void BM_SceneFrame(benchmark::State& state, BenchBackend backend, bool after_match) {
  UseSomeDisplay();
  platform::InitPlatform();
  ChooseBackend(backend);
  std::unique_ptr<MainVariables> v = StartCard(state);
  if (!v) {
    EndBackendChoice();
    return;
  }
  // The same sparkles and random draws on every back end.
  support::RemakeSparkles(*v, 2024);
  for (int frame = 1; frame <= 225; ++frame) {
    kittycard::FrameStep(*v);
    platform::Flip(0);
  }
  if (after_match) support::ForceMatch(*v);
  for (auto _ : state) {
    kittycard::FrameStep(*v);
    platform::Flip(0);
  }
  state.SetLabel(support::DisplayLabel());
  support::EndScene(v);
  EndBackendChoice();
}

void BM_StartUpToFirstFrame(benchmark::State& state, BenchBackend backend) {
  UseSomeDisplay();
  platform::InitPlatform();
  ChooseBackend(backend);
  for (auto _ : state) {
    std::unique_ptr<MainVariables> v = StartCard(state);
    if (!v) break;
    kittycard::FrameStep(*v);
    platform::Flip(0);
    state.PauseTiming();
    state.SetLabel(support::DisplayLabel());
    support::EndScene(v);
    state.ResumeTiming();
  }
  EndBackendChoice();
}

// A window of memory of the given size.
class MemoryWindow final : public platform::FrameTarget {
 public:
  MemoryWindow(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
  platform::FrameBuffer Pixels() override { return {pixels_.data(), width_, height_, width_}; }
  void Show(int, int, int, int) override {}
  void HidePointer() override {}

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// What a present of the CPU back end costs in a full screen of w x h: the
// frame scaled into it, its aspect kept. (In a window of the frame's own size
// a present copies nothing, for the back end draws straight into the
// window's pixels: nothing to time there.)
void BM_CpuPresentScaled(benchmark::State& state) {
  std::unique_ptr<platform::Backend> backend = platform::MakeCpuBackend(
      std::make_unique<MemoryWindow>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), 640, 480);
  backend->Clear(90, 20, 120);
  for (auto _ : state) backend->Present();
}

[[maybe_unused]] const int kRegistered[] = {
    OnEachBackend("BM_SceneFrame/full_scene", [](benchmark::State& s, BenchBackend b) { BM_SceneFrame(s, b, false); }),
    OnEachBackend("BM_SceneFrame/after_match", [](benchmark::State& s, BenchBackend b) { BM_SceneFrame(s, b, true); }),
    OnEachBackend("BM_StartUpToFirstFrame", BM_StartUpToFirstFrame),
};

}  // namespace

BENCHMARK(BM_CpuPresentScaled)->ArgNames({"w", "h"})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
