// Everything of SDL's video but the GPU back end (gpu_backend.cpp): the
// window, which back end draws into it, and the window's own pixels for the
// CPU back end.

#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cpu_backend.h"
#include "platform/gpu_backend.h"
#include "platform/runtime.h"
#include "platform/sdl_window.h"
#include "platform/x11_frame.h"
#include "platform/x11_input.h"

namespace platform {

namespace {

BackendChoice forced_backend = BackendChoice::kAutomatic;

// ---- the window's own pixels, for the CPU back end ----

class WindowSurface final : public FrameTarget {
 public:
  explicit WindowSurface(std::unique_ptr<Window> window) : window_(std::move(window)) {}
  ~WindowSurface() override {
    if (shadow_) SDL_FreeSurface(shadow_);
  }

  FrameBuffer Pixels() override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_->get());
    if (!surface) return {};
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
      return {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    }
    // Any other format: draw into a 32-bit copy and convert what is shown.
    if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
      if (shadow_) SDL_FreeSurface(shadow_);
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
      if (!shadow_) return {};
    }
    return {static_cast<std::uint32_t*>(shadow_->pixels), shadow_->w, shadow_->h, shadow_->pitch / 4};
  }

  void Show(int x, int y, int width, int height) override {
    SDL_Rect rect{x, y, width, height};
    if (shadow_) {
      SDL_Surface* surface = SDL_GetWindowSurface(window_->get());
      if (!surface) return;
      SDL_BlitSurface(shadow_, &rect, surface, &rect);
    }
    // Fails only when the window has just changed size: that frame is lost.
    SDL_UpdateWindowSurfaceRects(window_->get(), &rect, 1);
  }

  void HidePointer() override { SDL_ShowCursor(SDL_DISABLE); }

 private:
  std::unique_ptr<Window> window_;
  SDL_Surface* shadow_ = nullptr;
};

// ---- opening ----

bool Windowless(std::string_view driver) { return driver == "dummy" || driver == "offscreen" || driver == "evdev"; }

// The value of the environment variable `name`; empty when it is not set.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The video drivers that the display variables can make work, in SDL's own
// order; empty, with the reason in `why`, when they name none. Deciding here
// keeps SDL from trying the others, which say so on standard error.
std::string DriversForTheDisplay(std::string& why) {
  const std::string_view x11 = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
  // A Wayland display that is not a path lies in XDG_RUNTIME_DIR.
  const bool wayland_usable =
      !wayland.empty() && (wayland.starts_with('/') || Variable("XDG_RUNTIME_DIR").starts_with('/'));
  if (!x11.empty()) return wayland_usable ? "x11,wayland" : "x11";
  if (wayland_usable) return "wayland";
  why = wayland.empty() ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                        : "no display: DISPLAY is not set, and WAYLAND_DISPLAY needs XDG_RUNTIME_DIR, which is not set";
  return "";
}

// The display variables that are set, as " (DISPLAY=:1)"; empty when none is.
std::string DisplayVariables() {
  std::string set;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const std::string_view value = Variable(name); !value.empty()) {
      set += (set.empty() ? "" : ", ") + std::string(name) + "=" + std::string(value);
    }
  }
  return set.empty() ? "" : " (" + set + ")";
}

SDL_Window* CreateWindow(const DisplayRequest& request) {
  const char* title = AppTitle().c_str();
  const int centred = SDL_WINDOWPOS_CENTERED;
  if (!request.fullscreen) return SDL_CreateWindow(title, centred, centred, request.width, request.height, 0);
  SDL_Window* window = nullptr;
  SDL_DisplayMode wanted{0, request.width, request.height, request.hertz, nullptr}, closest{};
  if (SDL_GetClosestDisplayMode(0, &wanted, &closest)) {
    window = SDL_CreateWindow(title, centred, centred, closest.w, closest.h, SDL_WINDOW_FULLSCREEN);
    if (window && SDL_SetWindowDisplayMode(window, &closest) != 0) {
      SDL_DestroyWindow(window);
      window = nullptr;
    }
  }
  // No mode to switch to: cover the desktop as it is and scale the scene.
  // The window is made the desktop's size, for without a window manager
  // nobody makes it so: on a smaller screen it would hang over the edges.
  if (!window) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop = wanted;
    window = SDL_CreateWindow(title, centred, centred, desktop.w, desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return window;
}

// A GPU that this process can draw with shows up as a DRM render node or an
// NVIDIA device node. Without one, any OpenGL is a software one: no need to
// load it to find out.
bool GraphicsHardwareVisible() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", error);
}

// A renderer that really draws on graphics hardware: accelerated, and not an
// OpenGL that draws on the processor.
bool OnHardware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return false;
  if (std::string_view(info.name).starts_with("opengl")) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view gl(reinterpret_cast<const char*>(name));
    for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
      if (gl.find(software) != std::string_view::npos) return false;
    }
  }
  return true;
}

SDL_Renderer* CreateRenderer(SDL_Window* window, bool windowless, const DisplayRequest& request) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, windowless ? SDL_RENDERER_SOFTWARE : 0);
  if (!renderer && !windowless) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer && request.fullscreen && SDL_RenderSetLogicalSize(renderer, request.width, request.height) != 0) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer;
}

// The back ends draw on TrueColor displays of 15 bits per pixel or more: SDL
// knows no pixel format for fewer, and draws nothing there. False with the
// reason.
bool DepthSupported(std::string& why) {
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return true;  // the window will tell
  const Uint32 format = desktop.format;
  if (format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_INDEXED(format) && SDL_BITSPERPIXEL(format) >= 15) {
    return true;
  }
  int depth = SDL_BITSPERPIXEL(format);
  if (format == SDL_PIXELFORMAT_UNKNOWN) {
    // Only the server knows: a window of its own, never shown, asks it. SDL
    // has no format for some deep-colour visuals, which are drawn all the same.
    if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
      bool colour_fields = false;
      depth = X11WindowDepth(probe, &colour_fields);
      SDL_DestroyWindow(probe);
      if (colour_fields && depth >= 15) return true;
    }
  }
  why = depth > 0 ? "the display's colour depth, " + std::to_string(depth) + " bits per pixel, is not supported"
                  : "the display's pixel format is not supported";
  return false;
}

// Starts SDL's video on the driver asked for by name (SDL_VIDEODRIVER, as
// the tests do), else on one the display variables name: never on a
// window-less one that SDL would fall back on by itself, for a card nobody
// can see, and no key can reach, is no use. False with the reason.
bool StartVideo(std::string& why) {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    why = SDL_GetError();
    return false;
  }
  const std::string drivers = DriversForTheDisplay(why);
  if (drivers.empty()) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!started) why = "no display: " + std::string(SDL_GetError()) + DisplayVariables();
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return started;
}

// Starts SDL's video and opens the window; nullptr with the reason when it
// cannot.
std::unique_ptr<Window> OpenWindow(const DisplayRequest& request, bool& windowless, std::string& why) {
  if (!StartVideo(why)) return nullptr;
  if (!DepthSupported(why)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  windowless = Windowless(SDL_GetCurrentVideoDriver());
  auto window = std::make_unique<Window>(CreateWindow(request));
  if (!window->get()) {
    why = SDL_GetError();
    return nullptr;
  }
  return window;
}

}  // namespace

void ForceBackend(BackendChoice choice) { forced_backend = choice; }

std::unique_ptr<Backend> OpenBackend(const DisplayRequest& request, std::string& why) {
  // Nothing closes or hides the display on its own: the program decides.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
  // The window's pixels stay ours: no OpenGL texture behind them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  bool windowless = false;
  std::unique_ptr<Window> window = OpenWindow(request, windowless, why);
  if (!window) return nullptr;

  BackendChoice choice = forced_backend;
  if (choice == BackendChoice::kAutomatic) {
    choice = BackendChoice::kCpu;
    if (!windowless && GraphicsHardwareVisible()) {
      SDL_Renderer* renderer = CreateRenderer(window->get(), false, request);
      if (renderer && OnHardware(renderer)) return MakeGpuBackend(std::move(window), renderer);
      // A software OpenGL. Starting SDL's video again also ends the threads
      // its driver started.
      if (renderer) SDL_DestroyRenderer(renderer);
      window.reset();
      window = OpenWindow(request, windowless, why);
      if (!window) return nullptr;
    }
  }
  if (choice == BackendChoice::kCpu) {
    if (SDL_GetWindowSurface(window->get())) {
      return MakeCpuBackend(std::make_unique<WindowSurface>(std::move(window)), request.width, request.height);
    }
    // SDL gives no pixels on a visual it has no format for (deep colour):
    // Xlib shows the frames there.
    if (std::unique_ptr<FrameTarget> frame = MakeX11Frame(window)) {
      return MakeCpuBackend(std::move(frame), request.width, request.height);
    }
  }
  // A window without pixels of its own (no framebuffer on this driver) takes a renderer.
  SDL_Renderer* renderer = CreateRenderer(window->get(), windowless, request);
  if (!renderer) {
    why = SDL_GetError();
    return nullptr;
  }
  return MakeGpuBackend(std::move(window), renderer);
}

int DisplayInputFd() {
  const Window* window = Window::Open();
  return window != nullptr ? window->input_fd() : -1;
}

bool DisplayKeymapNow(ServerKeymapAt& keymap) {
  const Window* window = Window::Open();
  return window != nullptr && X11KeymapNow(window->get(), keymap);
}

}  // namespace platform
