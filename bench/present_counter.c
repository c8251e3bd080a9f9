// Preloaded into the card by bench/framerate.sh: notes the monotonic time of
// every frame presented (both ways the platform presents) and writes them,
// one per line in nanoseconds, to $PRESENT_LOG when the process ends.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

enum { kMaxFrames = 1 << 20 };
static long long times[kMaxFrames];
static int count;

static void Note(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (count < kMaxFrames) times[count++] = now.tv_sec * 1000000000LL + now.tv_nsec;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  Note();
  real(renderer);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Note();
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  static int (*real)(SDL_Window*, const SDL_Rect*, int);
  if (!real) real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  Note();
  return real(window, rects, n);
}

__attribute__((destructor)) static void WriteLog(void) {
  const char* path = getenv("PRESENT_LOG");
  FILE* f = path ? fopen(path, "w") : NULL;
  if (!f) return;
  for (int i = 0; i < count; ++i) fprintf(f, "%lld\n", times[i]);
  fclose(f);
}
