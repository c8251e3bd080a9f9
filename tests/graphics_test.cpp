// The display and the drawing calls, read back from the window-less driver.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "display_fixture.h"
#include "platform/platform.h"
#include "support/display.h"

using namespace platform;

namespace {

using Rgb = std::array<int, 3>;

// A picture whose every pixel is `colour` at full opacity.
Ref<TImage> SolidImage(int w, int h, Rgb colour, int alpha = 255, int flags = 0) {
  Ref<TPixmap> pm = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = pm->PixelPtr(x, y);
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = alpha;
    }
  return LoadImage(pm, flags);
}

Rgb PixelAt(int x, int y) {
  Ref<TPixmap> pm = GrabPixmap(x, y, 1, 1);
  const std::uint8_t* p = pm->PixelPtr(0, 0);
  return {p[0], p[1], p[2]};
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0},
    kYellow{255, 255, 0};

// Sets (or with nullptr unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace

class DrawingTest : public EachBackendTest {};
INSTANTIATE_FOR_EACH_BACKEND(DrawingTest);

TEST_P(DrawingTest, OpensWithDefaultsAndClearsToBlack) {
  EXPECT_TRUE(GraphicsOpen());
  EXPECT_EQ(GraphicsWidth(), 640);
  EXPECT_EQ(GraphicsHeight(), 480);
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(255, 255, 255));
  EXPECT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetRotation(), 0.0f);
  EXPECT_EQ(GetBlend(), MASKBLEND);
  EXPECT_EQ(PixelAt(0, 0), kBlack);
  EXPECT_EQ(PixelAt(639, 479), kBlack);

  // Reopening puts back the defaults, whatever the program had set.
  SetColor(1, 2, 3);
  SetAlpha(0.5f);
  SetRotation(30);
  SetBlend(ALPHABLEND);
  SetClsColor(9, 9, 9);
  SetImageFont(NewObject<TImageFont>(TImageFontClass));
  Cls();
  CloseGraphics();
  EXPECT_FALSE(GraphicsOpen());
  ASSERT_FALSE(OpenGraphics(320, 200, 0, 60, 0).IsNull());
  GetColor(r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(255, 255, 255));
  EXPECT_EQ(GetAlpha(), 1.0f);
  EXPECT_EQ(GetRotation(), 0.0f);
  EXPECT_EQ(GetBlend(), MASKBLEND);
  EXPECT_TRUE(GetImageFont().IsNull()) << "the default font";
  EXPECT_EQ(GraphicsWidth(), 320);
  Cls();
  EXPECT_EQ(PixelAt(10, 10), kBlack);
}

// White over black at each alpha: the drawn value is trunc(clamped alpha * 255).
TEST_P(DrawingTest, AlphaIsClampedAndTruncatedToEightBits) {
  const struct {
    float alpha;
    int drawn;
  } cases[] = {{0.01f, 2}, {1.0099994f, 255}, {0.99999934f, 254}, {0.5f, 127}, {-0.25f, 0}, {7.0f, 255}};
  SetBlend(ALPHABLEND);
  Ref<TImage> white = SolidImage(4, 4, kWhite);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    Cls();
    SetAlpha(c.alpha);
    DrawImage(white, 10, 10);
    DrawRect(20, 10, 4, 4);
    EXPECT_EQ(PixelAt(11, 11), (Rgb{c.drawn, c.drawn, c.drawn})) << "picture";
    EXPECT_EQ(PixelAt(21, 11), (Rgb{c.drawn, c.drawn, c.drawn})) << "rectangle";
  }
  SetAlpha(1.0099994f);
  EXPECT_EQ(GetAlpha(), 1.0f);
}

// A picture with a different colour in each corner pixel shows where its
// corners land.
class PlacementTest : public EachBackendTest {
 protected:
  void SetUp() override {
    EachBackendTest::SetUp();
    Ref<TPixmap> pm = CreatePixmap(64, 54);
    for (std::size_t i = 3; i < pm->pixels.size(); i += 4) pm->pixels[i] = 255;  // opaque black
    auto put = [&](int x, int y, Rgb c) {
      std::uint8_t* p = pm->PixelPtr(x, y);
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    };
    put(0, 0, kRed), put(63, 0, kGreen), put(63, 53, kBlue), put(0, 53, kYellow);
    tile = LoadImage(pm, 0);
    SetClsColor(40, 40, 40);
    Cls();
  }
  Ref<TImage> tile;
};
INSTANTIATE_FOR_EACH_BACKEND(PlacementTest);

TEST_P(PlacementTest, CentredHandleLandsOnThePointExactly) {
  CentreImageHandle(tile);
  const struct {
    float angle;
    Rgb top_left, top_right, bottom_right, bottom_left;
  } cases[] = {
      {0, kRed, kGreen, kBlue, kYellow},
      {180, kBlue, kYellow, kRed, kGreen},
      {360, kRed, kGreen, kBlue, kYellow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Cls();
    SetRotation(c.angle);
    DrawImage(tile, 100, 80);  // handle (32, 27): covers x 68..131, y 53..106
    EXPECT_EQ(PixelAt(68, 53), c.top_left);
    EXPECT_EQ(PixelAt(131, 53), c.top_right);
    EXPECT_EQ(PixelAt(131, 106), c.bottom_right);
    EXPECT_EQ(PixelAt(68, 106), c.bottom_left);
    for (auto [x, y] : {std::pair{67, 53}, {132, 53}, {68, 52}, {68, 107}}) {
      EXPECT_EQ(PixelAt(x, y), (Rgb{40, 40, 40})) << x << "," << y;
    }
  }
}

// A growing angle turns clockwise on the screen: a quarter turn about the
// top-left corner puts the top-right corner straight below the handle.
TEST_P(PlacementTest, QuarterTurnIsClockwiseAboutTheHandle) {
  SetRotation(90);
  DrawImage(tile, 200, 100);
  Ref<TPixmap> pm = GrabPixmap(130, 90, 80, 90);
  auto find = [&](Rgb c) {
    for (int y = 0; y < pm->height; ++y)
      for (int x = 0; x < pm->width; ++x) {
        const std::uint8_t* p = pm->PixelPtr(x, y);
        if (Rgb{p[0], p[1], p[2]} == c) return std::pair{130 + x, 90 + y};
      }
    return std::pair{-1, -1};
  };
  const auto [gx, gy] = find(kGreen);  // was (63, 0): now near (199, 163)
  EXPECT_NEAR(gx, 199, 1);
  EXPECT_NEAR(gy, 163, 1);
  const auto [yx, yy] = find(kYellow);  // was (0, 53): now near (146, 100)
  EXPECT_NEAR(yx, 146, 1);
  EXPECT_NEAR(yy, 100, 1);
}

// Flags 0 sample the nearest pixel: a turned hard-edged picture shows only
// its own colours and the background, never a blend of them.
TEST_P(DrawingTest, TurnedPictureIsNotSmoothed) {
  Ref<TPixmap> pm = CreatePixmap(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = pm->PixelPtr(x, y);
      const bool left = x < 20;
      p[0] = left ? 255 : 0, p[2] = left ? 0 : 255, p[3] = (y < 4) ? 0 : 255;  // a transparent band on top
    }
  Ref<TImage> picture = LoadImage(pm, 0);
  CentreImageHandle(picture);
  SetBlend(ALPHABLEND);
  SetRotation(45);
  DrawImage(picture, 100, 100);

  Ref<TPixmap> shot = GrabPixmap(60, 60, 80, 80);
  std::set<Rgb> seen;
  for (int y = 0; y < shot->height; ++y)
    for (int x = 0; x < shot->width; ++x) {
      const std::uint8_t* p = shot->PixelPtr(x, y);
      seen.insert({p[0], p[1], p[2]});
    }
  EXPECT_EQ(seen, (std::set<Rgb>{kBlack, kRed, kBlue}));

  // The same picture filtered does blend along its edges.
  Cls();
  DrawImage(LoadImage(pm, FILTEREDIMAGE), 100, 100);
  shot = GrabPixmap(60, 60, 80, 80);
  seen.clear();
  for (std::size_t i = 0; i < shot->pixels.size(); i += 4)
    seen.insert({shot->pixels[i], shot->pixels[i + 1], shot->pixels[i + 2]});
  EXPECT_GT(seen.size(), 3u);
}

TEST_P(DrawingTest, RectangleExtendsFromItsCorner) {
  const struct {
    float w, h;
    int left, top, right, bottom;  // filled span, inclusive; left > right: nothing
  } cases[] = {
      {61, 10, 100, 200, 160, 209}, {61, -10, 100, 190, 160, 199}, {-5, 3, 95, 200, 99, 202},
      {61, 0, 1, 0, 0, 0},          {0, 10, 1, 0, 0, 0},
  };
  SetColor(255, 204, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Cls();
    DrawRect(100, 200, c.w, c.h);
    Ref<TPixmap> shot = GrabPixmap(80, 180, 100, 40);
    for (int y = 0; y < shot->height; ++y)
      for (int x = 0; x < shot->width; ++x) {
        const int sx = 80 + x, sy = 180 + y;
        const bool inside = sx >= c.left && sx <= c.right && sy >= c.top && sy <= c.bottom;
        const std::uint8_t* p = shot->PixelPtr(x, y);
        const Rgb want = inside ? Rgb{255, 204, 0} : kBlack;
        ASSERT_EQ((Rgb{p[0], p[1], p[2]}), want) << sx << "," << sy;
      }
  }
}

TEST_P(DrawingTest, ColourTintsAndStaysAsSet) {
  SetBlend(ALPHABLEND);
  Ref<TImage> white = SolidImage(8, 8, kWhite);
  Ref<TImage> grey = SolidImage(8, 8, {200, 100, 50});
  SetColor(255, 204, 0);
  DrawImage(white, 0, 0);
  SetColor(128, 255, 0);
  DrawImage(grey, 20, 0);
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  EXPECT_EQ(std::tie(r, g, b), std::make_tuple(128, 255, 0));
  EXPECT_EQ(PixelAt(3, 3), (Rgb{255, 204, 0}));
  EXPECT_EQ(PixelAt(23, 3), (Rgb{100, 100, 0}));
  SetColor(255, 255, 255);
  DrawImage(white, 40, 0);
  EXPECT_EQ(PixelAt(43, 3), kWhite);
}

// Masked drawing: a pixel shows, opaque, when its alpha reaches one half.
TEST_P(DrawingTest, BlendModes) {
  Ref<TPixmap> pm = CreatePixmap(4, 1);
  const int alphas[4] = {0, 127, 128, 255};
  for (int x = 0; x < 4; ++x) {
    std::uint8_t* p = pm->PixelPtr(x, 0);
    p[0] = 200, p[1] = 100, p[2] = 50, p[3] = alphas[x];
  }
  Ref<TImage> picture = LoadImage(pm, 0);
  SetClsColor(0, 0, 100);

  Cls();
  SetBlend(MASKBLEND);
  DrawImage(picture, 0, 0);
  EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 0, 100}));
  EXPECT_EQ(PixelAt(1, 0), (Rgb{0, 0, 100}));
  EXPECT_EQ(PixelAt(2, 0), (Rgb{200, 100, 50}));
  EXPECT_EQ(PixelAt(3, 0), (Rgb{200, 100, 50}));

  Cls();
  SetBlend(SOLIDBLEND);
  DrawImage(picture, 0, 0);
  EXPECT_EQ(PixelAt(0, 0), (Rgb{200, 100, 50}));

  Cls();
  SetBlend(ALPHABLEND);
  DrawImage(picture, 0, 0);
  EXPECT_EQ(PixelAt(0, 0), (Rgb{0, 0, 100}));
  const Rgb half = PixelAt(2, 0);  // 128 of 255 of (200, 100, 50) over (0, 0, 100)
  EXPECT_NEAR(half[0], 100, 2);
  EXPECT_NEAR(half[1], 50, 2);
  EXPECT_NEAR(half[2], 75, 2);
  EXPECT_EQ(PixelAt(3, 0), (Rgb{200, 100, 50}));
}

// A picture drawn on one display is drawn again after the display is
// reopened, and can be dropped while none is open.
TEST_P(DrawingTest, PicturesOutliveTheDisplay) {
  SetBlend(ALPHABLEND);
  Ref<TImage> red = SolidImage(4, 4, kRed);
  Ref<TImage> blue = SolidImage(4, 4, kBlue);
  DrawImage(red, 0, 0);
  DrawImage(blue, 0, 0);
  CloseGraphics();
  red = nullptr;
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  SetBlend(ALPHABLEND);
  DrawImage(blue, 5, 5);
  EXPECT_EQ(PixelAt(6, 6), kBlue);
  Flip(0);
}

TEST_P(DrawingTest, MisuseRaisesRuntimeErrors) {
  EXPECT_THROW(DrawImage(Ref<TImage>(), 0, 0), RuntimeError);
  Ref<TImage> picture = SolidImage(2, 2, kWhite);
  EXPECT_THROW(DrawImage(picture, 0, 0, 1), RuntimeError);
  CloseGraphics();
  for (auto call : {+[](const Ref<TImage>& p) { DrawImage(p, 0, 0); }, +[](const Ref<TImage>&) { Cls(); },
                    +[](const Ref<TImage>&) { Flip(-1); }, +[](const Ref<TImage>&) { DrawRect(0, 0, 1, 1); }}) {
    try {
      call(picture);
      ADD_FAILURE() << "no error without a display";
    } catch (const RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << e.what();
    }
  }
  CloseGraphics();  // closing twice does nothing
}

TEST(OpenGraphicsTest, FailureGivesNullWithTheReason) {
  InitPlatform();
  std::string why;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(OpenGraphics(0, 480, 0, 60, 0, &why).IsNull());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller says it";
  EXPECT_EQ(why, "no display can have 0 x 480 pixels");
  EXPECT_FALSE(GraphicsOpen());

  // A video driver that does not exist.
  ScopedEnv no_such_driver("SDL_VIDEODRIVER", "no-such-driver");
  why.clear();
  EXPECT_TRUE(OpenGraphics(640, 480, 0, 60, 0, &why).IsNull());
  EXPECT_NE(why.find("no-such-driver"), std::string::npos) << why;
  EXPECT_FALSE(GraphicsOpen());
}

TEST(OpenGraphicsTest, FullScreenWithoutModesStillOpens) {
  InitPlatform();
  // The window-less driver offers one mode; full screen takes it and paces in software.
  ASSERT_FALSE(OpenGraphics(640, 480, 32, 60, 0).IsNull());
  Cls();
  Flip(-1);
  EXPECT_EQ(GraphicsWidth(), 640);
  CloseGraphics();
}

namespace {

bool MapsContain(const std::string& what) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(what) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// Without graphics hardware the platform draws with its CPU back end; tests
// and benchmarks can force the GPU one, here on SDL's software renderer.
TEST(OpenGraphicsTest, TheWindowlessDriverGetsTheCpuBackEnd) {
  InitPlatform();
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  EXPECT_EQ(support::BackendName(), "cpu");
  CloseGraphics();
  EXPECT_EQ(CurrentBackend(), nullptr);

  ForceBackend(BackendChoice::kGpu);
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  EXPECT_EQ(support::BackendName(), "gpu/software");
  CloseGraphics();
  ForceBackend(BackendChoice::kAutomatic);
}

// With no display the card could only run unseen on a window-less driver,
// and no key could end it. Where the display variables already tell, that is
// said in one line before SDL's video starts: the drivers it would try in
// vain write on standard error.
TEST(OpenGraphicsTest, NoDisplayIsSaidInOneLine) {
  InitPlatform();
  struct Case {
    const char* display;
    const char* wayland_display;
    const char* xdg_runtime_dir;
    const char* why;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {nullptr, "nonsense", nullptr,
       "no display: DISPLAY is not set, and WAYLAND_DISPLAY needs XDG_RUNTIME_DIR, which is not set"},
      {nullptr, "nonsense", "relative",
       "no display: DISPLAY is not set, and WAYLAND_DISPLAY needs XDG_RUNTIME_DIR, which is not set"},
      {":59999", nullptr, nullptr, "no display: x11 not available (DISPLAY=:59999)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                 " WAYLAND_DISPLAY=" + (c.wayland_display ? c.wayland_display : "(unset)"));
    ScopedEnv no_driver("SDL_VIDEODRIVER", nullptr), x11("DISPLAY", c.display),
        wayland("WAYLAND_DISPLAY", c.wayland_display), runtime_dir("XDG_RUNTIME_DIR", c.xdg_runtime_dir);
    std::string why;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(OpenGraphics(640, 480, 0, 60, 0, &why).IsNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(GraphicsOpen());
  }

  // A window-less driver asked for by name is taken.
  ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  CloseGraphics();
}

// The off-screen driver would put an OpenGL texture behind the window's
// pixels (and with it Mesa and its threads); the CPU back end wants none.
TEST(OpenGraphicsTest, TheCpuBackEndLoadsNoOpenGL) {
  InitPlatform();
  ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
  ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  EXPECT_EQ(support::BackendName(), "cpu");
  Cls();
  Flip(0);
  EXPECT_FALSE(MapsContain("libGL")) << "OpenGL is loaded";
  EXPECT_FALSE(MapsContain("libEGL")) << "EGL is loaded";
  CloseGraphics();
}

// A picture keeps what one back end made of it; the next back end makes its own.
TEST(OpenGraphicsTest, APictureDrawsOnWhicheverBackEndComesNext) {
  InitPlatform();
  Ref<TImage> blue = SolidImage(4, 4, kBlue);
  for (BackendChoice choice : {BackendChoice::kGpu, BackendChoice::kCpu, BackendChoice::kGpu}) {
    ForceBackend(choice);
    ASSERT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
    SCOPED_TRACE(support::BackendName());
    DrawImage(blue, 5, 5);
    EXPECT_EQ(PixelAt(6, 6), kBlue);
    CloseGraphics();
  }
  ForceBackend(BackendChoice::kAutomatic);
}
