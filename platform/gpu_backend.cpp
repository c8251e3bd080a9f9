// The GPU back end: SDL_Renderer draws each picture from a texture of it, made
// on first draw; vertical sync is kept only when it is steady.

#include "platform/gpu_backend.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw RuntimeError(what); }

// Turns pictures into textures of one renderer. A picture keeps its
// textures; they die with the renderer, and a picture drawn by a later
// renderer gets new ones.
class TextureCache {
 public:
  // Each cache makes its own token, and every picture's textures keep a weak reference to it. If
  // the token has expired, the renderer is gone. If the token belongs to another cache, the
  // textures came from a different renderer. In either case the textures are not reused.
  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer), alive_(std::make_shared<char>()) {}

  // The plain texture is made and uploaded on the first call for a picture, then reused by every
  // later call from this cache.
  SDL_Texture* Plain(TImage& image) { return Of(image).plain; }

  // A copy in which every pixel shows opaque or not at all: it shows when its
  // own alpha times the drawing alpha reaches one half. Made for one alpha at
  // a time.
  SDL_Texture* Masked(TImage& image, std::uint8_t alpha) {
    Textures& textures = Of(image);
    // Only one masked copy is kept per picture. Drawing one picture at alternating alphas rebuilds
    // and re-uploads it each time.
    if (textures.masked && textures.masked_for_alpha == alpha) return textures.masked;
    // Works on a copy, so the picture's own pixels keep their alpha for the plain texture.
    std::vector<std::uint8_t> px = image.pixmap->pixels;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      // Products are compared rather than dividing. Pixel alpha 255 at drawing alpha 128 gives
      // 32640, which equals 128 * 255, so the pixel shows. At drawing alpha 127 it gives 32385, so
      // the pixel is hidden.
      px[i + 3] = (px[i + 3] * alpha >= 128 * 255) ? 255 : 0;
    }
    // The masked texture is created once. For a new alpha, only its contents are replaced.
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
    // -1 matches no 8-bit alpha, so the first Masked call always builds the copy.
    int masked_for_alpha = -1;
    ~Textures() override {
      if (renderer_alive.expired()) return;  // the renderer freed them
      if (plain) SDL_DestroyTexture(plain);
      if (masked) SDL_DestroyTexture(masked);
    }
  };

  Textures& Of(TImage& image) {
    auto* textures = dynamic_cast<Textures*>(image.drawable.get());
    // The drawable is replaced when it belongs to another back end's type (the cast gives null) or
    // to a renderer other than this one. Resetting it runs the old destructor, which frees its
    // textures only while their renderer is alive.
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
    // FILTEREDIMAGE picks linear scaling when the texture is stretched or turned; otherwise pixels
    // are scaled nearest.
    SDL_SetTextureScaleMode(texture, (image.flags & FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
  }

  static void Upload(SDL_Texture* texture, const TImage& image, const std::uint8_t* rgba) {
    // Pixmaps are stored as RGBA32 bytes and the textures are ARGB8888, so each upload converts
    // through a scratch buffer. Both pitches are width * 4. DrawImage has already checked that the
    // pixmap holds exactly width * height * 4 bytes.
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
    // Destroying the cache first expires its token. Pictures that outlive this back end then find
    // their renderer gone and leave the already freed textures alone.
    textures_.reset();
    SDL_DestroyRenderer(renderer_);  // frees every texture it made
  }

  void Clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
    SDL_SetRenderDrawColor(renderer_, red, green, blue, 255);
    SDL_RenderClear(renderer_);
  }

  // The blend mode and alpha modulation live on the texture, which other draws share. So every
  // draw sets them again. An additive-style blend at alpha 0 returns before any texture is made.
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
    // The colour modulation multiplies each texel channel by paint/255, so white paint leaves the
    // picture unchanged.
    SDL_SetTextureColorMod(texture, paint.red, paint.green, paint.blue);
    // The caller has already moved (x, y) back by the handle. The pivot is measured from the
    // rectangle's top-left, so turning happens about the handle.
    const SDL_FRect dst{x, y, static_cast<float>(image.width), static_cast<float>(image.height)};
    // fmod keeps the sign: 450 becomes 90, -90 stays -90, and 360 or -720 become 0 and take the
    // unturned copy.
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
      // This uses the same half threshold as a masked picture with an opaque pixel: alpha 128
      // fills opaquely, and alpha 127 draws nothing.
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
    // The corners turn about (x, y), not the centre. At 90 degrees, c is 0 and s is 1, so corner
    // (width, 0) lands at (x, y + width): clockwise on a screen whose y grows downward.
    const double rad = turn * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      const float dx = corners[i][0], dy = corners[i][1];
      v[i] = {{x + dx * c - dy * s, y + dx * s + dy * c}, colour, {0, 0}};
    }
    // Two triangles, 0-1-2 and 0-2-3, cover the quad. The vertex colour carries the paint, because
    // no texture is given.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
  }

  void Present() override { SDL_RenderPresent(renderer_); }

  Ref<TPixmap> Read(int x, int y, int width, int height) override {
    // The pixmap always has the requested size. Only the part overlapping the renderer's output is
    // read, and the rest stays as CreatePixmap left it.
    Ref<TPixmap> pixmap = CreatePixmap(width, height);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect wanted{x, y, width, height}, whole{0, 0, out_w, out_h};
    SDL_Rect part;
    if (!SDL_IntersectRect(&wanted, &whole, &part)) return pixmap;
    // Reading starts inside the pixmap at the overlap's offset, with the full pixmap row as pitch.
    // For x = -10, output column 0 lands in pixmap column 10.
    std::uint8_t* first = pixmap->PixelPtr(part.x - x, part.y - y);
    if (SDL_RenderReadPixels(renderer_, &part, SDL_PIXELFORMAT_RGBA32, first, width * 4) != 0) {
      Fail(std::string("GrabPixmap: cannot read the display: ") + SDL_GetError());
    }
    return pixmap;
  }

  bool SettleVSync(int hertz) override {
    SDL_DisplayMode mode{};
    int refresh = (SDL_GetWindowDisplayMode(window_->get(), &mode) == 0) ? mode.refresh_rate : 0;
    // The refresh rate comes from the window's display mode. It falls back to the requested rate,
    // then to 60.
    if (refresh <= 0) refresh = hertz > 0 ? hertz : 60;
    if (SDL_RenderSetVSync(renderer_, 1) != 0) return false;
    vsync_on_ = true;
    // At 60 Hz the period is about 16.7 ms, so each of the three timed flips must take between
    // about 8.3 and 25 ms. The first interval also includes that frame's clear.
    const double period = 1000.0 / refresh;
    bool steady = true;
    std::int64_t last = MonotonicNanoseconds();
    for (int i = 0; i < 3; ++i) {
      Clear(0, 0, 0);
      Present();
      const std::int64_t now = MonotonicNanoseconds();
      const double took = static_cast<double>(now - last) / 1e6;
      last = now;
      if (took < period * 0.5 || took > period * 1.5) steady = false;
    }
    // This works because vsync_on_ is already true. SetVSync would otherwise return without
    // turning sync off.
    if (!steady) SetVSync(false);
    return steady;
  }

  void SetVSync(bool on) override {
    // Repeated calls with the same setting make no SDL call. The flag follows the request even
    // when SDL's call fails.
    if (vsync_on_ == on) return;
    SDL_RenderSetVSync(renderer_, on ? 1 : 0);
    vsync_on_ = on;
  }

  void HidePointer() override { SDL_ShowCursor(SDL_DISABLE); }

  std::string Name() const override {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // For example, "gpu/" followed by the renderer driver's name, or "?" when SDL gives none.
    return std::string("gpu/") + (info.name ? info.name : "?");
  }

 private:
  std::unique_ptr<Window> window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<TextureCache> textures_;
  bool vsync_on_ = false;
};
}  // namespace

std::unique_ptr<Backend> MakeGpuBackend(std::unique_ptr<Window> window, SDL_Renderer* renderer) {
  return std::make_unique<GpuBackend>(std::move(window), renderer);
}

}  // namespace platform
