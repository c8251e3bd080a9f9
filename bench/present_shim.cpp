// A measuring tool, not part of the card. Preloaded into a program
// (LD_PRELOAD), it notes the time of every frame the program presents through
// SDL, and of the first one with anything on it: the first frame of the
// card's loop, since the only frames before it are the black ones of opening
// the display. It keeps its figures in the file named by
// KITTYCARD_PRESENT_LOG, which bench/run_card.sh reads while the program runs
// (and after it was killed): 64-bit numbers, the frames presented, the
// wall-clock times (CLOCK_REALTIME, ns) of the first picture and of the moment
// the shim was loaded (the program's libraries mapped, its own code about to
// start), then the time of each present, of the first kTimes of them.

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Over an hour and a half at 50 frames a second; the file is sparse.
constexpr std::int64_t kTimes = 1 << 18;

struct Figures {
  std::int64_t presents;
  std::int64_t first_picture_ns;
  std::int64_t loaded_ns;
  std::int64_t present_ns[kTimes];
};

Figures* Shared() {
  static Figures* figures = []() -> Figures* {
    const char* path = std::getenv("KITTYCARD_PRESENT_LOG");
    if (!path) return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(Figures)) != 0) return nullptr;
    void* p = mmap(nullptr, sizeof(Figures), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<Figures*>(p);
  }();
  return figures;
}

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Any pixel other than black in 32-bit rows.
bool AnyLight(const void* pixels, int width, int height, int pitch) {
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) {
      if (row[x] & 0x00FFFFFF) return true;
    }
  }
  return false;
}

// Called right before each present; `lit` tells, while no picture has been
// seen yet, whether this frame has one. A present's time is in place before
// the count that takes it in.
template <class Lit>
void Count(Lit lit) {
  Figures* f = Shared();
  if (!f) return;
  const std::int64_t now = NowNs();
  if (f->first_picture_ns == 0 && lit()) __atomic_store_n(&f->first_picture_ns, now, __ATOMIC_RELAXED);
  const std::int64_t n = f->presents;
  if (n < kTimes) __atomic_store_n(&f->present_ns[n], now, __ATOMIC_RELAXED);
  __atomic_store_n(&f->presents, n + 1, __ATOMIC_RELEASE);
}

bool SurfaceLit(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  return s && s->format->BytesPerPixel == 4 && AnyLight(s->pixels, s->w, s->h, s->pitch);
}

__attribute__((constructor)) void Loaded() {
  if (Figures* f = Shared()) f->loaded_ns = NowNs();
}

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  Count([&] { return SurfaceLit(window); });
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static auto real = Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  Count([&] { return SurfaceLit(window); });
  return real(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  Count([&] {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0 &&
           AnyLight(pixels.data(), w, h, w * 4);
  });
  real(renderer);
}

// Presents of a program that draws with OpenGL itself: counted, but not
// looked at.
void SDL_GL_SwapWindow(SDL_Window* window) {
  static auto real = Real<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
  Count([] { return false; });
  real(window);
}

}  // extern "C"
