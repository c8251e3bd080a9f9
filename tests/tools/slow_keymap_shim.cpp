// A testing tool, not part of the card. Preloaded into a program
// (LD_PRELOAD), it makes every XQueryKeymap the program calls answer
// KITTYCARD_KEYMAP_DELAY_MS milliseconds late (default 30), as on a loaded
// machine or a slow link, so that whatever the X server delivers meanwhile
// lands on either side of the answer.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" int XQueryKeymap(Display* display, char keys[32]) {
  using Real = int (*)(Display*, char*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XQueryKeymap"));
  static const int delay_ms = [] {
    const char* value = std::getenv("KITTYCARD_KEYMAP_DELAY_MS");
    return value != nullptr ? std::atoi(value) : 30;
  }();
  // The request goes out first; the answer is taken late.
  const int result = real(display, keys);
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  return result;
}
