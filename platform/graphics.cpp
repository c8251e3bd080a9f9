#include "platform/graphics.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/modules.h"
#include "platform/pacing.h"
#include "platform/runtime.h"

namespace platform {

namespace {

constexpr TypeDescription kTGraphicsType{"TGraphics", nullptr, 0};

// The drawing state. Kept while no display is open; opening one resets it.
struct DrawState {
  int red = 255, green = 255, blue = 255;
  float alpha = 1.0f;
  std::uint8_t alpha8 = 255;
  float rotation = 0.0f;
  int blend = MASKBLEND;
  int cls_red = 0, cls_green = 0, cls_blue = 0;
};

DrawState state;

std::uint8_t ClampChannel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// What one draw call paints with.
struct Paint {
  std::uint8_t red, green, blue, alpha;
  int blend;
};

Paint CurrentPaint() {
  return {ClampChannel(state.red), ClampChannel(state.green), ClampChannel(state.blue), state.alpha8, state.blend};
}

// A picture's drawable form on this back end. The masked texture is a copy in
// which every pixel either shows opaque or not at all, made for one alpha.
struct ImageTextures {
  SDL_Texture* plain = nullptr;
  SDL_Texture* masked = nullptr;
  int masked_for_alpha = -1;
};

// Each opened display gets a new number; a texture made by an older one
// belongs to a renderer that is gone and is never touched again.
int display_generation = 0;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const std::string& what) { throw RuntimeError(what); }

// The pixels of the display: SDL_Renderer. Everything the drawing calls need
// from a back end goes through these few operations.
class SdlBackend {
 public:
  SdlBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  ~SdlBackend() {
    // Destroying the renderer frees every texture it made.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }

  void Clear(int red, int green, int blue) {
    SDL_SetRenderDrawColor(renderer_, ClampChannel(red), ClampChannel(green), ClampChannel(blue), 255);
    SDL_RenderClear(renderer_);
  }

  // The picture's top-left corner at (x, y) before turning, turned by
  // `degrees` about the point (pivot_x, pivot_y) of the picture.
  void DrawPicture(TImage& image, float x, float y, float pivot_x, float pivot_y, float degrees,
                   const Paint& paint) {
    if (image.width <= 0 || image.height <= 0) return;
    SDL_Texture* texture = nullptr;
    switch (paint.blend) {
      case SOLIDBLEND:
        texture = Textures(image).plain;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(texture, 255);
        break;
      case MASKBLEND:
        texture = MaskedTexture(image, paint.alpha);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, 255);
        break;
      default:
        if (paint.alpha == 0) return;
        texture = Textures(image).plain;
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

  // A filled rectangle from (x, y), width and height positive, turned by
  // `degrees` about (x, y).
  void FillRect(float x, float y, float width, float height, float degrees, const Paint& paint) {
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

  void Present() { SDL_RenderPresent(renderer_); }

  // Copies what the back buffer holds inside the rectangle; pixels outside
  // the display stay transparent black.
  Ref<TPixmap> Read(int x, int y, int width, int height) {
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

 private:
  ImageTextures& Textures(TImage& image) {
    if (image.texture && image.texture_generation != display_generation) {
      // Made for a display that has closed: its textures died with it.
      delete static_cast<ImageTextures*>(image.texture);
      image.texture = nullptr;
    }
    if (!image.texture) {
      auto made = std::make_unique<ImageTextures>();
      made->plain = MakeTexture(image, image.pixmap->pixels.data());
      image.texture = made.release();
      image.texture_generation = display_generation;
    }
    return *static_cast<ImageTextures*>(image.texture);
  }

  SDL_Texture* MaskedTexture(TImage& image, std::uint8_t alpha) {
    ImageTextures& textures = Textures(image);
    if (textures.masked && textures.masked_for_alpha == alpha) return textures.masked;
    // A pixel shows when its own alpha times the drawing alpha reaches one half.
    std::vector<std::uint8_t> px = image.pixmap->pixels;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      px[i + 3] = (px[i + 3] * alpha >= 128 * 255) ? 255 : 0;
    }
    if (textures.masked) {
      Upload(textures.masked, image, px.data());
    } else {
      textures.masked = MakeTexture(image, px.data());
    }
    textures.masked_for_alpha = alpha;
    return textures.masked;
  }

  SDL_Texture* MakeTexture(TImage& image, const std::uint8_t* rgba) {
    if (static_cast<std::size_t>(image.width) * image.height * 4 != image.pixmap->pixels.size()) {
      Fail("DrawImage: the picture's size does not match its pixmap");
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) Fail(std::string("DrawImage: cannot make the picture's texture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(texture, (image.flags & FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    Upload(texture, image, rgba);
    return texture;
  }

  void Upload(SDL_Texture* texture, const TImage& image, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(image.width) * image.height * 4);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, rgba, image.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, converted.data(), image.width * 4);
    SDL_UpdateTexture(texture, nullptr, converted.data(), image.width * 4);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

struct Display {
  std::unique_ptr<SdlBackend> backend;
  int width = 0;
  int height = 0;
  int hertz = 0;
  bool fullscreen = false;
  bool vsync_settled = false;  // vertical sync kept after the test flips
  bool vsync_on = false;       // as the renderer has it now
  std::optional<FlipPacer> pacer;
};

// Closed only by CloseGraphics (an exit handler), never by a static
// destructor: when the X server goes away, Xlib calls exit() from inside a
// request, and tearing the window down then would spin on the dead connection.
Display* display = nullptr;

Display& Require(const char* operation) {
  if (!display) Fail(std::string(operation) + ": no display is open (OpenGraphics first)");
  return *display;
}

void SetVSync(Display& d, bool on) {
  if (d.vsync_on == on) return;
  SDL_RenderSetVSync(d.backend->renderer(), on ? 1 : 0);
  d.vsync_on = on;
}

// Keeps vertical sync only when each of three flips took about one refresh
// period; a driver that ignores the request, or queues frames, fails this.
void SettleVSync(Display& d, SDL_Window* window, int hertz) {
  SDL_DisplayMode mode{};
  int refresh = (SDL_GetWindowDisplayMode(window, &mode) == 0) ? mode.refresh_rate : 0;
  if (refresh <= 0) refresh = hertz > 0 ? hertz : 60;
  if (SDL_RenderSetVSync(d.backend->renderer(), 1) != 0) return;
  d.vsync_on = true;
  const double period = 1000.0 / refresh;
  const double ticks_per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  bool steady = true;
  std::uint64_t last = SDL_GetPerformanceCounter();
  for (int i = 0; i < 3; ++i) {
    d.backend->Clear(0, 0, 0);
    d.backend->Present();
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double took = static_cast<double>(now - last) / ticks_per_ms;
    last = now;
    if (took < period * 0.5 || took > period * 1.5) steady = false;
  }
  d.vsync_settled = steady;
  if (!steady) SetVSync(d, false);
}

void ResetDrawState() { state = DrawState{}; }

}  // namespace

constinit const ClassRecord TGraphicsClass =
    ObjectSubclassRecord(&kTGraphicsType, sizeof(TGraphics), TGraphics::New, TGraphics::Delete);

int TGraphics::New(Object* self) { return NewInstance<TGraphics>(self, TGraphicsClass); }

int TGraphics::Delete(Object* self) { return DeleteInstance<TGraphics>(self); }

Ref<TGraphics> OpenGraphics(int width, int height, int depth, int hertz, int flags) {
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "OpenGraphics: cannot open a display of %d x %d pixels\n", width, height);
    return nullptr;
  }
  CloseGraphics();

  // Nothing closes or hides the display on its own: the program decides.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "OpenGraphics: %s\n", SDL_GetError());
    return nullptr;
  }
  auto fail = [](SDL_Window* window) {
    std::fprintf(stderr, "OpenGraphics: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Ref<TGraphics>();
  };

  const std::string title = AppTitle();
  const bool fullscreen = depth != 0;
  SDL_Window* window = nullptr;
  if (fullscreen) {
    SDL_DisplayMode wanted{0, width, height, hertz, nullptr}, closest{};
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest)) {
      window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, closest.w, closest.h,
                                SDL_WINDOW_FULLSCREEN);
      if (window && SDL_SetWindowDisplayMode(window, &closest) != 0) {
        SDL_DestroyWindow(window);
        window = nullptr;
      }
    }
    // No mode to switch to: cover the desktop as it is and scale the scene.
    if (!window) {
      window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  }
  if (!window) return fail(nullptr);

  // SDL picks the renderer: accelerated when there is one, else software.
  // The window-less driver has nothing to accelerate.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool windowless = driver && std::string(driver) == "dummy";
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, windowless ? SDL_RENDERER_SOFTWARE : 0);
  if (!renderer && !windowless) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return fail(window);
  if (fullscreen && SDL_RenderSetLogicalSize(renderer, width, height) != 0) {
    SDL_DestroyRenderer(renderer);
    return fail(window);
  }

  display = new Display();
  Display& d = *display;
  d.backend = std::make_unique<SdlBackend>(window, renderer);
  d.width = width;
  d.height = height;
  d.hertz = hertz;
  d.fullscreen = fullscreen;
  ++display_generation;

  ResetDrawState();
  SetImageFont(Ref<TImageFont>());

  d.backend->Clear(0, 0, 0);
  d.backend->Present();
  if (fullscreen) SettleVSync(d, window, hertz);
  if (hertz > 0) {
    d.pacer.emplace(hertz, NowMs, [](std::int64_t ms) {
      if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
  }

  StartKeyboard();
  static bool exit_handler_added = false;
  if (!exit_handler_added) {
    exit_handler_added = true;
    AddExitHandler(CloseGraphics);
  }

  Ref<TGraphics> graphics = NewObject<TGraphics>(TGraphicsClass);
  graphics->width = width;
  graphics->height = height;
  graphics->depth = depth;
  graphics->hertz = hertz;
  graphics->flags = flags;
  return graphics;
}

void CloseGraphics() {
  if (!display) return;
  StopKeyboard();
  delete std::exchange(display, nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GraphicsOpen() { return display != nullptr; }
int GraphicsWidth() { return display ? display->width : 0; }
int GraphicsHeight() { return display ? display->height : 0; }
int GraphicsHertz() { return display ? display->hertz : 0; }

void HideMousePointer() {
  if (display) SDL_ShowCursor(SDL_DISABLE);
}

void Cls() { Require("Cls").backend->Clear(state.cls_red, state.cls_green, state.cls_blue); }

void Flip(int sync) {
  Display& d = Require("Flip");
  if (sync == 0) {
    SetVSync(d, false);
  } else if (d.vsync_settled) {
    SetVSync(d, true);
  } else if (d.pacer) {
    d.pacer->Pace();
  }
  d.backend->Present();
}

void SetBlend(int mode) { state.blend = mode; }
int GetBlend() { return state.blend; }

void SetAlpha(float alpha) {
  const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  state.alpha = a;
  state.alpha8 = static_cast<std::uint8_t>(static_cast<double>(a) * 255.0);
}
float GetAlpha() { return state.alpha; }

void SetColor(int red, int green, int blue) {
  // Kept as given; a channel outside 0..255 is clamped when drawn.
  state.red = red;
  state.green = green;
  state.blue = blue;
}
void GetColor(int& red, int& green, int& blue) {
  red = state.red;
  green = state.green;
  blue = state.blue;
}
void SetClsColor(int red, int green, int blue) {
  state.cls_red = red;
  state.cls_green = green;
  state.cls_blue = blue;
}

void SetRotation(float degrees) { state.rotation = degrees; }
float GetRotation() { return state.rotation; }

void DrawImage(const Ref<TImage>& image, float x, float y, int frame) {
  TImage& picture = *image;
  Display& d = Require("DrawImage");
  if (frame != 0) Fail("DrawImage: the picture has no frame " + std::to_string(frame));
  d.backend->DrawPicture(picture, x - picture.handle_x, y - picture.handle_y, picture.handle_x, picture.handle_y,
                         state.rotation, CurrentPaint());
}

void DrawRect(float x, float y, float width, float height) {
  Display& d = Require("DrawRect");
  if (width == 0.0f || height == 0.0f) return;
  // Corners are what count: a negative extent reaches back from (x, y).
  if (state.rotation == 0.0f) {
    if (width < 0.0f) x += width, width = -width;
    if (height < 0.0f) y += height, height = -height;
  }
  d.backend->FillRect(x, y, width, height, state.rotation, CurrentPaint());
}

Ref<TPixmap> GrabPixmap(int x, int y, int width, int height) {
  Display& d = Require("GrabPixmap");
  if (width <= 0 || height <= 0) return CreatePixmap(0, 0);
  return d.backend->Read(x, y, width, height);
}

void ReleaseImageTexture(TImage& image) {
  auto* textures = static_cast<ImageTextures*>(image.texture);
  if (!textures) return;
  if (display && image.texture_generation == display_generation) {
    if (textures->plain) SDL_DestroyTexture(textures->plain);
    if (textures->masked) SDL_DestroyTexture(textures->masked);
  }
  delete textures;
  image.texture = nullptr;
}

void StartGraphicsModule() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterType(&TPixmapClass);
  RegisterType(&TImageClass);
  RegisterType(&TGraphicsClass);
}

}  // namespace platform
