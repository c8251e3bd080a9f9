// Cost of drawing one frame shaped like the card's: a clear, four 640 x 480
// pictures, 440 turned 64 x 54 tiles, the eyelid rectangle and a caption,
// then the present; on each back end (bench_support.h).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/platform.h"
#include "tests/support/display.h"
#include "tests/support/files.h"

using namespace platform;

namespace {

// Pictures shaped like the card's: opaque, banded, mostly clear, and a
// tile whose outline touches its edges.
Ref<TImage> MakePicture(int w, int h, auto alpha_at) {
  // Each pixel gets red rising with x, green rising with y, a fixed blue of 160 and the alpha that
  // alpha_at gives, in R, G, B, A byte order.
  Ref<TPixmap> pm = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = pm->PixelPtr(x, y);
      // x < w keeps this under 255: at x = 639 of 640 it gives 639 * 255 / 640 = 254.
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = 160;
      p[3] = static_cast<std::uint8_t>(alpha_at(x, y));
    }
  return LoadImage(pm, 0);
}

struct Scene {
  std::vector<Ref<TImage>> screens;
  Ref<TImage> tile;
  Ref<TImageFont> font;
  Ref<String> caption;
  int angle = 0;
};

Scene MakeScene() {
  Scene s;
  // Opaque everywhere.
  s.screens.push_back(MakePicture(640, 480, [](int, int) { return 255; }));
  // Opaque bands over rows 0 to 100 and 379 to 479, clear in between.
  s.screens.push_back(MakePicture(640, 480, [](int, int y) { return (y <= 100 || y >= 379) ? 255 : 0; }));
  // An opaque disc of radius 90 around (560, 395), clear elsewhere.
  s.screens.push_back(MakePicture(640, 480, [](int x, int y) {
    const int dx = x - 560, dy = y - 395;
    return dx * dx + dy * dy < 90 * 90 ? 255 : 0;
  }));
  // Alpha 230 over columns 81 to 559 below row 300, clear elsewhere.
  s.screens.push_back(MakePicture(640, 480, [](int x, int y) { return (x > 80 && x < 560 && y > 300) ? 230 : 0; }));
  // An ellipse centred at (31.5, 26.5) with half-axes 32 and 27: at column 0, row 26, dx² is about
  // 0.97, so the lit outline reaches the tile's edges.
  s.tile = MakePicture(64, 54, [](int x, int y) {
    const double dx = (x - 31.5) / 32.0, dy = (y - 26.5) / 27.0;
    return dx * dx + dy * dy <= 1.0 ? 255 : 0;
  });
  CentreImageHandle(s.tile);

  // The caption font, when the build embedded it.
  s.font = LoadImageFont(support::CardFileUrl("./fonts/WELTRON2.TTF"), 50, SMOOTHFONT);
  s.caption = StringFromUtf8("Tout c'ki faut \xc3\xa0 un minou...");
  return s;
}

void DrawScreens(Scene& s) {
  for (const Ref<TImage>& picture : s.screens) DrawImage(picture, 0, 0);
}

void DrawTiles(Scene& s) {
  // One degree more per frame, wrapping from 360 back to 0, so 361 angles in turn.
  s.angle = (s.angle + 1) % 361;
  for (int layer = 0; layer < 4; ++layer) {
    // 4 layers of 110 tiles in 11 columns and 10 rows of 64 x 54 make the 440 draws; each layer is
    // shifted by 7 pixels right and 5 down from the one before.
    for (int i = 0; i < 110; ++i) {
      SetRotation(static_cast<float>(s.angle));
      const int column = i % 11, row = i / 11;
      DrawImage(s.tile, static_cast<float>(-32 + column * 64 + layer * 7),
                static_cast<float>(-27 + row * 54 + layer * 5));
      // Turning is put back to 0 after each tile, so the rectangle and caption later in the frame
      // are drawn unturned.
      SetRotation(0);
    }
  }
}

void DrawCaption(Scene& s) {
  SetImageFont(s.font);
  // Centres the caption on the 640-wide screen; text wider than 640 gives a negative x.
  const int x = (640 - TextWidth(s.caption)) / 2;
  DrawText(s.caption, static_cast<float>(x), 10);
}

// kFrame draws everything, kScreens only the four pictures, kTiles only the 440 tiles.
enum Part { kFrame, kScreens, kTiles };

void BM_Draw(benchmark::State& state, BenchBackend backend, Part part) {
  UseSomeDisplay();
  InitPlatform();
  ChooseBackend(backend);
  // On failure the back-end choice is undone before returning, so the next benchmark starts from
  // automatic.
  if (OpenGraphics(640, 480, 0, 60, 0).IsNull()) {
    state.SkipWithError("no display");
    EndBackendChoice();
    return;
  }
  Scene scene = MakeScene();
  // Blend and alpha are set once; nothing in the loop changes them.
  SetBlend(ALPHABLEND);
  SetAlpha(1.0f);
  for (auto _ : state) {
    Cls();
    if (part != kTiles) DrawScreens(scene);
    if (part != kScreens) DrawTiles(scene);
    if (part == kFrame) {
      SetColor(255, 204, 0);
      DrawRect(530, 364, 61, 20);
      SetColor(255, 255, 255);
      DrawCaption(scene);
    }
    // The present is inside the timed loop, so each iteration costs one drawn and presented frame.
    Flip(0);
  }
  // The caption is drawn only when the font loaded, and the label says when it did not.
  state.SetLabel(support::DisplayLabel() + (scene.font.IsNull() ? ", no caption font" : ""));
  // Drops the scene's images and font before CloseGraphics, so none of them outlives the open
  // graphics.
  scene = Scene{};
  CloseGraphics();
  EndBackendChoice();
}

// Registration runs during static initialisation; the array only keeps the zeros OnEachBackend
// returns.
[[maybe_unused]] const int kRegistered[] = {
    OnEachBackend("BM_Draw/frame", [](benchmark::State& s, BenchBackend b) { BM_Draw(s, b, kFrame); }),
    OnEachBackend("BM_Draw/four_screens", [](benchmark::State& s, BenchBackend b) { BM_Draw(s, b, kScreens); }),
    OnEachBackend("BM_Draw/tiles_440", [](benchmark::State& s, BenchBackend b) { BM_Draw(s, b, kTiles); }),
};

}  // namespace

BENCHMARK_MAIN();
