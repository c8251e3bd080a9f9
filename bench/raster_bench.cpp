// One frame of the card's drawing list, from frame 226 on, drawn by our
// rasteriser (each of its paths) and by SDL's software renderer into an
// XRGB8888 surface, side by side: the card's own pictures, 440 tiles turned
// by the frame's angle, the frame and star pictures, the eyelid rectangle and
// the caption; after a match, the golden cat on every tile and the speech
// bubble over all.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/raster.h"
#include "platform/raster_paths.h"
#include "tests/support/files.h"

namespace {

namespace raster = platform::raster;
namespace detail = platform::raster::detail;

// The card's frame size, used for the canvas and the SDL surface alike.
constexpr int kWidth = 640, kHeight = 480;

// `picture` is built on rgba.data(), so the vector must stay unresized for as long as the picture
// is used.
struct Art {
  int w = 0, h = 0;
  // Set only for glyph pictures; it is passed to the Picture and chooses linear rather than
  // nearest scaling on the SDL side.
  bool filtered = false;
  std::vector<std::uint8_t> rgba;
  std::unique_ptr<raster::Picture> picture;
};

// Gives an Art with a null picture when the asset is missing or its PNG does not decode;
// TheScene's `complete` catches that.
Art Load(std::string_view path) {
  Art art;
  const EmbeddedAsset* asset = support::CardFile(path);
  if (!asset) return art;
  platform::Ref<platform::TPixmap> pm = platform::LoadPixmapPNG(asset->data, asset->size);
  if (pm.IsNull()) return art;
  art.w = pm->width, art.h = pm->height, art.rgba = pm->pixels;
  art.picture = std::make_unique<raster::Picture>(art.rgba.data(), art.w, art.h, false);
  return art;
}

// Copies the image's pixels, so the Art does not depend on the image staying alive.
Art FromImage(const platform::Ref<platform::TImage>& image) {
  Art art;
  art.w = image->width, art.h = image->height, art.rgba = image->pixmap->pixels, art.filtered = true;
  art.picture = std::make_unique<raster::Picture>(art.rgba.data(), art.w, art.h, true);
  return art;
}

// The card's pictures, and the caption's glyph pictures with their pen positions.
struct Scene {
  Art background, frame, star, bubble, gold;
  // Indexed by layer, in the same order TileCentre moves them.
  Art tiles[4];  // right, left, down, up
  std::vector<Art> glyphs;
  std::vector<int> glyph_x;
  bool complete = false;
};

// Built once on first use and never deleted, so both benchmarks share one load; InitPlatform runs
// before any picture or font is loaded.
Scene& TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene();
    platform::InitPlatform();
    s->background = Load("./pictures/pink-purple-circle.png");
    s->frame = Load("./pictures/purple_frame1.png");
    s->star = Load("./pictures/big_yellow_star_left.png");
    s->bubble = Load("./pictures/i_have_got_the_midas_touch.png");
    s->gold = Load("./pictures/catgold.png");
    const char* tiles[4] = {"./pictures/catess2-transparency.png", "./pictures/catess3-transparency.png",
                            "./pictures/catess4-transparency.png", "./pictures/catess5-transparency.png"};
    for (int i = 0; i < 4; ++i) s->tiles[i] = Load(tiles[i]);
    {
      auto caption = platform::LoadImageFont(support::CardFileUrl("./fonts/WELTRON2.TTF"), 50, platform::SMOOTHFONT);
      if (!caption.IsNull()) {
        // The pen starts at 60; a glyph advances it by its width less 2, a character without a
        // glyph by 16: a 20-pixel glyph at 60 puts the next one at 78.
        int pen = 60;
        for (char16_t code : std::u16string_view(u"Tout c'ki faut \u00e0 un minou...")) {
          auto glyph = platform::GlyphPicture(caption, code);
          if (!glyph.IsNull()) {
            s->glyphs.push_back(FromImage(glyph));
            s->glyph_x.push_back(pen);
          }
          pen += glyph.IsNull() ? 16 : glyph->width - 2;
        }
      }
    }
    // Complete only with all nine pictures and at least one glyph.
    s->complete = s->background.picture && s->frame.picture && s->star.picture && s->bubble.picture &&
                  s->gold.picture && s->tiles[0].picture && s->tiles[1].picture && s->tiles[2].picture &&
                  s->tiles[3].picture && !s->glyphs.empty();
    return s;
  }();
  return *scene;
}

// Where tile `index` of layer `layer` (0 right, 1 left, 2 down, 3 up) is in
// frame f: the grid moved one pixel a frame since the layer came in, wrapped.
void TileCentre(int layer, int index, int f, int& x, int& y) {
  // Index / 10 is the column (0 to 10) and index % 10 the row (0 to 9), on a 66 x 56 grid starting
  // at (-66, -56).
  x = -66 + (index / 10) * 66;
  y = -56 + (index % 10) * 56;
  // Layer L comes in at frame 25 * (L + 1), where moved is 1; at frame 226, layer 0 has moved 202
  // pixels and layer 3 has moved 127.
  const int moved = f - 25 * (layer + 1) + 1;
  // Maps v into [lo, lo + span); the second modulo handles negative offsets: wrap(-70, -66, 727)
  // gives 657.
  auto wrap = [](int v, int lo, int span) { return ((v - lo) % span + span) % span + lo; };
  switch (layer) {
    // The spans are the grid's extent plus one: 11 * 66 + 1 = 727 across and 10 * 56 + 1 = 561
    // down.
    case 0: x = wrap(x + moved, -66, 727); break;
    case 1: x = wrap(x - moved, -66, 727); break;
    case 2: y = wrap(y + moved, -56, 561); break;
    default: y = wrap(y - moved, -56, 561); break;
  }
}

// The drawing list of frame f, handed to a drawer: Clear(), Draw(art, x, y,
// pivot x, pivot y, degrees), Fill(x, y, w, h, r, g, b).
template <typename Drawer>
void DrawFrame(const Scene& s, int f, bool after_match, Drawer& d) {
  d.Clear();
  d.Draw(s.background, 0, 0, 0, 0, 0);
  // Every tile of the frame turns by the same angle, 0 to 360.
  const float angle = static_cast<float>(f % 361);
  for (int layer = 0; layer < 4; ++layer) {
    const Art& tile = after_match ? s.gold : s.tiles[layer];
    for (int i = 0; i < 110; ++i) {
      int x = 0, y = 0;
      TileCentre(layer, i, f, x, y);
      // Drawn at the centre less (32, 27) with that point as pivot, so each tile turns about its
      // centre.
      d.Draw(tile, static_cast<float>(x - 32), static_cast<float>(y - 27), 32, 27, angle);
    }
  }
  d.Draw(s.frame, 0, 0, 0, 0, 0);
  d.Draw(s.star, 0, 0, 0, 0, 0);
  d.Fill(530, 364, 61, 64, 255, 204, 0);
  if (after_match) {
    d.Draw(s.gold, 60, 426, 0, 0, 0);
    d.Draw(s.bubble, 0, 0, 0, 0, 0);
  }
  for (std::size_t g = 0; g < s.glyphs.size(); ++g) d.Draw(s.glyphs[g], static_cast<float>(s.glyph_x[g]), 5, 0, 0, 0);
}

// `pixels` is declared before `canvas`, so it is built first and the canvas points at its data
// with a row stride of kWidth.
struct RasterDrawer {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  raster::Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  raster::Paint paint;  // blend 3, white, alpha 255
  void Clear() { raster::Clear(canvas, 0, 0, 0); }
  void Draw(const Art& a, float x, float y, float px, float py, float degrees) {
    raster::DrawPicture(canvas, *a.picture, x, y, px, py, degrees, paint);
  }
  void Fill(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A copy of the shared paint with only the colour changed, so later pictures keep white.
    raster::Paint p = paint;
    p.red = r, p.green = g, p.blue = b;
    raster::FillRect(canvas, x, y, w, h, 0, p);
  }
};

// Textures are found by the Art's address, so the Scene must stay where it is; TheScene's never
// moves.
struct SdlDrawer {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<std::pair<const Art*, SDL_Texture*>> textures;

  explicit SdlDrawer(const Scene& s) {
    // Draws into a 32-bit surface without alpha, as the card's window does.
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return;
    auto add = [&](const Art& a) {
      // The Art's RGBA bytes are converted to ARGB8888 before upload.
      SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, a.w, a.h);
      std::vector<std::uint8_t> argb(a.rgba.size());
      SDL_ConvertPixels(a.w, a.h, SDL_PIXELFORMAT_RGBA32, a.rgba.data(), a.w * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                        a.w * 4);
      SDL_UpdateTexture(t, nullptr, argb.data(), a.w * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, a.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      textures.emplace_back(&a, t);
    };
    for (const Art* a : {&s.background, &s.frame, &s.star, &s.bubble, &s.gold}) add(*a);
    for (const Art& a : s.tiles) add(a);
    for (const Art& a : s.glyphs) add(a);
  }
  // The textures are not destroyed one by one; SDL frees them with the renderer that owns them.
  ~SdlDrawer() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  // A linear search that gives nullptr for an Art that was not uploaded.
  SDL_Texture* TextureOf(const Art& a) {
    for (auto& [art, texture] : textures) {
      if (art == &a) return texture;
    }
    return nullptr;
  }
  void Clear() {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
  }
  void Draw(const Art& a, float x, float y, float px, float py, float degrees) {
    const SDL_FRect dst{x, y, static_cast<float>(a.w), static_cast<float>(a.h)};
    // Unturned pictures take the plain copy, with no rotation set up.
    if (degrees == 0) {
      SDL_RenderCopyF(renderer, TextureOf(a), nullptr, &dst);
    } else {
      const SDL_FPoint pivot{px, py};
      SDL_RenderCopyExF(renderer, TextureOf(a), nullptr, &dst, degrees, &pivot, SDL_FLIP_NONE);
    }
  }
  void Fill(float x, float y, float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Blending with alpha 255 leaves the fill opaque.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderFillRectF(renderer, &rect);
  }
};

// state.range(0): the rasteriser's path; state.range(1): after a match.
void BM_RasterFrame(benchmark::State& state) {
  const Scene& scene = TheScene();
  // range(0) is 0 to 3, the same index used for `names` below.
  const auto path = static_cast<detail::Path>(state.range(0));
  if (!scene.complete) return state.SkipWithError("the card's pictures or font are missing from the build");
  if (!detail::PathAvailable(path)) return state.SkipWithError("this processor cannot run that path");
  // Forced for the timed loop only; UseBestPath afterwards puts back the automatic choice.
  detail::ForcePath(path);
  RasterDrawer drawer;
  // Each iteration draws the next frame, so the tiles move and turn as in the card.
  int f = 226;
  for (auto _ : state) {
    DrawFrame(scene, f++, state.range(1) != 0, drawer);
    // Keeps the drawn pixels from being treated as unused.
    benchmark::DoNotOptimize(drawer.pixels.data());
  }
  detail::UseBestPath();
  static const char* names[] = {"plain", "scalar", "sse2", "avx2"};
  state.SetLabel(names[state.range(0)]);
}

void BM_SdlSoftwareFrame(benchmark::State& state) {
  const Scene& scene = TheScene();
  if (!scene.complete) return state.SkipWithError("the card's pictures or font are missing from the build");
  SdlDrawer drawer(scene);
  if (!drawer.renderer) return state.SkipWithError(SDL_GetError());
  int f = 226;
  for (auto _ : state) {
    DrawFrame(scene, f++, state.range(0) != 0, drawer);
    // Makes the renderer carry out the frame's queued commands inside the timed iteration.
    SDL_RenderFlush(drawer.renderer);
    benchmark::DoNotOptimize(drawer.surface->pixels);
  }
  state.SetLabel("SDL software renderer");
}

// Milliseconds, five repetitions, only their aggregates reported.
void Frames(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace

// Four paths times two scenes make eight runs.
BENCHMARK(BM_RasterFrame)->ArgNames({"path", "after_match"})->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Apply(Frames);
BENCHMARK(BM_SdlSoftwareFrame)->ArgName("after_match")->Arg(0)->Arg(1)->Apply(Frames);
