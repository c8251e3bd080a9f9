// How the main thread wakes for the 50 Hz timer while the 25 Hz one runs too,
// as in the card: how late after each deadline WaitTimer returns, how often
// the thread sleeps and how much CPU it burns per tick. Three ways to wait:
// with no display, on the window-less driver, and on X11 (when DISPLAY is set).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/display.h"

namespace {

// Times this thread went to sleep of its own accord.
long Sleeps() {
  std::ifstream status("/proc/thread-self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:") {
      status >> value;
      break;
    }
  }
  return value;
}

double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Where the main thread waits, named at the end of the benchmark's name.
enum class Display {
  kNone,        // "no_display": no display open
  kWindowless,  // "windowless": SDL's window-less driver
  kX11,         // "x11": a window on the X server DISPLAY names
};

void BM_WaitTimer(benchmark::State& state, Display display) {
  platform::InitPlatform();
  if (display == Display::kX11 && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  if (display != Display::kNone) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                            display == Display::kWindowless ? support::kWindowlessVideoDriver : "x11",
                            SDL_HINT_OVERRIDE);
    if (platform::OpenGraphics(640, 480, 0, 60, 0).IsNull()) {
      state.SkipWithError("cannot open the display");
      return;
    }
  }

  platform::Ref<platform::TTimer> spare = platform::CreateTimer(25.0f);
  const std::int64_t start = platform::MonotonicNanoseconds();
  platform::Ref<platform::TTimer> frame = platform::CreateTimer(50.0f);
  const long sleeps_before = Sleeps();
  const double cpu_before = ThreadCpuMs();
  double late_sum = 0, late_max = 0;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    ticks += platform::WaitTimer(frame);
    const double late = static_cast<double>(platform::MonotonicNanoseconds() - (start + ticks * 20'000'000)) / 1e6;
    late_sum += late;
    late_max = std::max(late_max, late);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["late_ms_mean"] = late_sum / n;
  state.counters["late_ms_max"] = late_max;
  state.counters["sleeps_per_tick"] = static_cast<double>(Sleeps() - sleeps_before) / n;
  state.counters["cpu_ms_per_tick"] = (ThreadCpuMs() - cpu_before) / n;
  state.counters["ticks_per_wait"] = static_cast<double>(ticks) / n;

  platform::StopTimer(spare);
  platform::StopTimer(frame);
  if (display != Display::kNone) platform::CloseGraphics();
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}
void Timed(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0); }

BENCHMARK_CAPTURE(BM_WaitTimer, no_display, Display::kNone)->Apply(Timed);
BENCHMARK_CAPTURE(BM_WaitTimer, windowless, Display::kWindowless)->Apply(Timed);
BENCHMARK_CAPTURE(BM_WaitTimer, x11, Display::kX11)->Apply(Timed);

}  // namespace
