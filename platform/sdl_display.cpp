// Everything of SDL's video: the window, which back end draws into it, the
// GPU back end over SDL_Renderer with its vertical sync, and the window's own
// pixels for the CPU back end.

#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu_backend.h"
#include "platform/runtime.h"

namespace platform {

namespace {

BackendChoice forced_backend = BackendChoice::kAutomatic;

[[noreturn]] void Fail(const std::string& what) { throw RuntimeError(what); }

SDL_Window* CreateWindow(const DisplayRequest& request);

// The window, and the video subsystem it holds open.
class Window {
 public:
  explicit Window(const DisplayRequest& request) : window_(CreateWindow(request)) {}
  ~Window() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  SDL_Window* window_;
};

// ---- GPU back end ----

// Turns pictures into textures of one renderer. A picture keeps its
// textures; they die with the renderer, and a picture drawn by a later
// renderer gets new ones.
class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer), alive_(std::make_shared<char>()) {}

  SDL_Texture* Plain(TImage& image) { return Of(image).plain; }

  // A copy in which every pixel shows opaque or not at all: it shows when its
  // own alpha times the drawing alpha reaches one half. Made for one alpha at
  // a time.
  SDL_Texture* Masked(TImage& image, std::uint8_t alpha) {
    Textures& textures = Of(image);
    if (textures.masked && textures.masked_for_alpha == alpha) return textures.masked;
    std::vector<std::uint8_t> px = image.pixmap->pixels;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      px[i + 3] = (px[i + 3] * alpha >= 128 * 255) ? 255 : 0;
    }
    if (!textures.masked) textures.masked = Make(image);
    Upload(textures.masked, image, px.data());
    textures.masked_for_alpha = alpha;
    return textures.masked;
  }

 private:
  struct Textures final : ImageDrawable {
    std::weak_ptr<char> renderer_alive;
    SDL_Texture* plain = nullptr;
    SDL_Texture* masked = nullptr;
    int masked_for_alpha = -1;
    ~Textures() override {
      if (renderer_alive.expired()) return;  // the renderer freed them
      if (plain) SDL_DestroyTexture(plain);
      if (masked) SDL_DestroyTexture(masked);
    }
  };

  Textures& Of(TImage& image) {
    auto* textures = dynamic_cast<Textures*>(image.drawable.get());
    if (!textures || textures->renderer_alive.lock() != alive_) {
      auto made = std::make_unique<Textures>();
      made->renderer_alive = alive_;
      made->plain = Make(image);
      Upload(made->plain, image, image.pixmap->pixels.data());
      textures = made.get();
      image.drawable.reset(made.release());
    }
    return *textures;
  }

  SDL_Texture* Make(const TImage& image) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) Fail(std::string("DrawImage: cannot make the picture's texture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(texture, (image.flags & FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
  }

  static void Upload(SDL_Texture* texture, const TImage& image, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(image.width) * image.height * 4);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, rgba, image.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, converted.data(), image.width * 4);
    SDL_UpdateTexture(texture, nullptr, converted.data(), image.width * 4);
  }

  SDL_Renderer* renderer_;
  std::shared_ptr<char> alive_;  // expires with the renderer
};

class GpuBackend final : public Backend {
 public:
  GpuBackend(std::unique_ptr<Window> window, SDL_Renderer* renderer)
      : window_(std::move(window)), renderer_(renderer), textures_(std::make_unique<TextureCache>(renderer)) {}
  ~GpuBackend() override {
    textures_.reset();
    SDL_DestroyRenderer(renderer_);  // frees every texture it made
  }

  void Clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
    SDL_SetRenderDrawColor(renderer_, red, green, blue, 255);
    SDL_RenderClear(renderer_);
  }

  void DrawPicture(TImage& image, float x, float y, float pivot_x, float pivot_y, float degrees,
                   const Paint& paint) override {
    SDL_Texture* texture = nullptr;
    switch (paint.blend) {
      case SOLIDBLEND:
        texture = textures_->Plain(image);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(texture, 255);
        break;
      case MASKBLEND:
        texture = textures_->Masked(image, paint.alpha);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, 255);
        break;
      default:
        if (paint.alpha == 0) return;
        texture = textures_->Plain(image);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, paint.alpha);
        break;
    }
    SDL_SetTextureColorMod(texture, paint.red, paint.green, paint.blue);
    const SDL_FRect dst{x, y, static_cast<float>(image.width), static_cast<float>(image.height)};
    const double turn = std::fmod(static_cast<double>(degrees), 360.0);
    if (turn == 0.0) {
      SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
      const SDL_FPoint pivot{pivot_x, pivot_y};
      SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, turn, &pivot, SDL_FLIP_NONE);
    }
  }

  void FillRect(float x, float y, float width, float height, float degrees, const Paint& paint) override {
    SDL_Color colour{paint.red, paint.green, paint.blue, paint.alpha};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (paint.blend == SOLIDBLEND) {
      mode = SDL_BLENDMODE_NONE;
    } else if (paint.blend == MASKBLEND) {
      if (paint.alpha < 128) return;
      mode = SDL_BLENDMODE_NONE;
      colour.a = 255;
    } else if (paint.alpha == 0) {
      return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    const double turn = std::fmod(static_cast<double>(degrees), 360.0);
    if (turn == 0.0) {
      SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
      const SDL_FRect rect{x, y, width, height};
      SDL_RenderFillRectF(renderer_, &rect);
      return;
    }
    const double rad = turn * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      const float dx = corners[i][0], dy = corners[i][1];
      v[i] = {{x + dx * c - dy * s, y + dx * s + dy * c}, colour, {0, 0}};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
  }

  void Present() override { SDL_RenderPresent(renderer_); }

  Ref<TPixmap> Read(int x, int y, int width, int height) override {
    Ref<TPixmap> pixmap = CreatePixmap(width, height);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect wanted{x, y, width, height}, whole{0, 0, out_w, out_h};
    SDL_Rect part;
    if (!SDL_IntersectRect(&wanted, &whole, &part)) return pixmap;
    std::uint8_t* first = pixmap->PixelPtr(part.x - x, part.y - y);
    if (SDL_RenderReadPixels(renderer_, &part, SDL_PIXELFORMAT_RGBA32, first, width * 4) != 0) {
      Fail(std::string("GrabPixmap: cannot read the display: ") + SDL_GetError());
    }
    return pixmap;
  }

  bool SettleVSync(int hertz) override {
    SDL_DisplayMode mode{};
    int refresh = (SDL_GetWindowDisplayMode(window_->get(), &mode) == 0) ? mode.refresh_rate : 0;
    if (refresh <= 0) refresh = hertz > 0 ? hertz : 60;
    if (SDL_RenderSetVSync(renderer_, 1) != 0) return false;
    vsync_on_ = true;
    const double period = 1000.0 / refresh;
    const double ticks_per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    bool steady = true;
    std::uint64_t last = SDL_GetPerformanceCounter();
    for (int i = 0; i < 3; ++i) {
      Clear(0, 0, 0);
      Present();
      const std::uint64_t now = SDL_GetPerformanceCounter();
      const double took = static_cast<double>(now - last) / ticks_per_ms;
      last = now;
      if (took < period * 0.5 || took > period * 1.5) steady = false;
    }
    if (!steady) SetVSync(false);
    return steady;
  }

  void SetVSync(bool on) override {
    if (vsync_on_ == on) return;
    SDL_RenderSetVSync(renderer_, on ? 1 : 0);
    vsync_on_ = on;
  }

  void HidePointer() override { SDL_ShowCursor(SDL_DISABLE); }

  std::string Name() const override {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return std::string("gpu/") + (info.name ? info.name : "?");
  }

 private:
  std::unique_ptr<Window> window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<TextureCache> textures_;
  bool vsync_on_ = false;
};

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

// SDL_VIDEODRIVER (the variable or the hint): the drivers asked for by name.
bool AskedForByName(std::string_view driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  std::string_view list(asked);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool DisplayVariableSet() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Why SDL could offer only `driver`, a display that nobody sees.
std::string NoDisplayReason(const std::string& driver) {
  if (!DisplayVariableSet()) return "no display: DISPLAY is not set";
  const char* x11 = std::getenv("DISPLAY");
  // Ask the driver that should have worked, for SDL's own words.
  const char* wanted = (x11 && *x11) ? "x11" : "wayland";
  if (SDL_VideoInit(wanted) == 0) {
    SDL_VideoQuit();
    return std::string("no display: SDL fell back on its window-less \"") + driver + "\" driver; " + wanted +
           " answered only when asked again";
  }
  std::string reason = std::string("no display: ") + SDL_GetError();
  if (x11 && *x11) reason += std::string(" (DISPLAY is ") + x11 + ")";
  return reason;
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
  if (!window) {
    window = SDL_CreateWindow(title, centred, centred, request.width, request.height, SDL_WINDOW_FULLSCREEN_DESKTOP);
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

// Starts SDL's video and opens the window; nullptr with the reason when SDL
// has only a display that nobody can see and nobody asked for.
std::unique_ptr<Window> OpenWindow(const DisplayRequest& request, bool& windowless, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const bool asked = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    why = !asked && !DisplayVariableSet() ? "no display: DISPLAY is not set" : SDL_GetError();
    return nullptr;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  windowless = Windowless(driver);
  // SDL falls back on its window-less drivers by itself; a card nobody can
  // see, and no key can reach, is no use.
  if (windowless && !AskedForByName(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = NoDisplayReason(driver);
    return nullptr;
  }
  auto window = std::make_unique<Window>(request);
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
      if (renderer && OnHardware(renderer)) return std::make_unique<GpuBackend>(std::move(window), renderer);
      // A software OpenGL. Starting SDL's video again also ends the threads
      // its driver started.
      if (renderer) SDL_DestroyRenderer(renderer);
      window.reset();
      window = OpenWindow(request, windowless, why);
      if (!window) return nullptr;
    }
  }
  // A window without pixels of its own (no framebuffer on this driver) takes a renderer.
  if (choice == BackendChoice::kCpu && SDL_GetWindowSurface(window->get())) {
    return MakeCpuBackend(std::make_unique<WindowSurface>(std::move(window)), request.width, request.height);
  }
  SDL_Renderer* renderer = CreateRenderer(window->get(), windowless, request);
  if (!renderer) {
    why = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<GpuBackend>(std::move(window), renderer);
}

}  // namespace platform
