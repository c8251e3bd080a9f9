// The software rasteriser on plain pixel buffers: where pictures land, how
// they blend, what clipping keeps, and that every fast path draws exactly
// what the plain one does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "platform/raster.h"
#include "platform/raster_kernels.h"
#include "platform/raster_paths.h"

using namespace platform::raster;

namespace {

using Argb = std::uint32_t;  // 0xAARRGGBB

// A canvas inside a guard band (rows above and below, columns left and right,
// so also pitch > width). Nothing may ever be written to the band.
class Board {
 public:
  static constexpr int kGuard = 3;
  static constexpr std::uint32_t kBand = 0xDEADBEEF;

  Board(int width, int height, std::uint32_t fill = 0x404040)
      : width_(width),
        height_(height),
        pitch_(width + 2 * kGuard),
        buf_(static_cast<std::size_t>(pitch_) * (height + 2 * kGuard), kBand) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y) = fill;
  }
  Canvas canvas() { return {&buf_[static_cast<std::size_t>(kGuard) * pitch_ + kGuard], width_, height_, pitch_}; }
  std::uint32_t& at(int x, int y) { return buf_[static_cast<std::size_t>(y + kGuard) * pitch_ + x + kGuard]; }
  bool BandIntact() const {
    for (int y = -kGuard; y < height_ + kGuard; ++y)
      for (int x = -kGuard; x < pitch_ - kGuard; ++x) {
        const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inside && buf_[static_cast<std::size_t>(y + kGuard) * pitch_ + x + kGuard] != kBand) return false;
      }
    return true;
  }
  const std::vector<std::uint32_t>& all() const { return buf_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_, pitch_;
  std::vector<std::uint32_t> buf_;
};

// RGBA bytes of a w x h picture whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
std::vector<std::uint8_t> Rgba(int w, int h, const std::function<Argb(int, int)>& colour) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Argb c = colour(x, y);
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = c >> 16 & 255, p[1] = c >> 8 & 255, p[2] = c & 255, p[3] = c >> 24;
    }
  return px;
}

Picture MakePicture(int w, int h, const std::function<Argb(int, int)>& colour, bool filtered = false) {
  const std::vector<std::uint8_t> px = Rgba(w, h, colour);
  return Picture(px.data(), w, h, filtered);
}

// Opaque, each pixel telling where it sits: red x, green y, blue 1.
Argb CoordColour(int x, int y) { return 0xFF000001u | (static_cast<Argb>(x) << 16) | (static_cast<Argb>(y) << 8); }

Paint PaintOf(int blend, std::uint8_t alpha = 255, std::uint8_t r = 255, std::uint8_t g = 255, std::uint8_t b = 255) {
  Paint p;
  p.red = r, p.green = g, p.blue = b, p.alpha = alpha, p.blend = blend;
  return p;
}

const Paint kSolid = PaintOf(2);

// Where the rules say canvas pixel (i, j) samples a picture drawn with its
// top-left corner at (x, y), turned by `degrees` about its point (px, py):
// the inverse turn of the pixel's centre, worked out in double precision.
struct Sample {
  double u, v;
};
Sample SampleOf(int i, int j, double x, double y, double px, double py, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  double c = std::cos(a), s = std::sin(a);
  if (std::fmod(degrees, 90.0) == 0.0) c = std::round(c), s = std::round(s);  // quarter turns are exact
  const double dx = i + 0.5 - (x + px), dy = j + 0.5 - (y + py);
  return {px + c * dx + s * dy, py - s * dx + c * dy};
}

namespace detail = platform::raster::detail;

// Every path this processor runs, the reference first.
std::vector<detail::Path> Paths() {
  std::vector<detail::Path> paths;
  for (detail::Path path : {detail::Path::kPlain, detail::Path::kScalar, detail::Path::kSse2, detail::Path::kAvx2}) {
    if (detail::PathAvailable(path)) paths.push_back(path);
  }
  return paths;
}

// Runs `check` once on each path.
void OnEveryPath(const std::function<void()>& check) {
  for (detail::Path path : Paths()) {
    SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path));
    detail::ForcePath(path);
    check();
  }
  detail::UseBestPath();
}

// Near a pixel boundary the fixed-point steps may round either way.
bool NearBoundary(double t, double tolerance) { return std::fabs(t - std::round(t)) < tolerance; }

}  // namespace

// Drawn upright at whole pixels, a picture is an exact copy, clipped at
// every edge of the canvas.
TEST(RasterGeometry, UprightAtWholePixelsCopiesAndClips) {
  auto colour = [](int x, int y) {
    return (static_cast<Argb>(x * 37 % 256) << 24) | static_cast<Argb>(x * 20 + y * 3) << 16 | (y * 30u) << 8 | 7;
  };
  const Picture picture = MakePicture(9, 7, colour);
  const struct {
    float x, y;
  } places[] = {{4, 5}, {-3, 2}, {26, 3}, {6, -4}, {10, 17}, {-8, -6}, {29, 19}, {-9, 3}, {4, 20}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
    Board board(30, 20);
    DrawPicture(board.canvas(), picture, place.x, place.y, 0, 0, 0, kSolid);
    for (int j = 0; j < 20; ++j)
      for (int i = 0; i < 30; ++i) {
        const int px = i - static_cast<int>(place.x), py = j - static_cast<int>(place.y);
        const bool inside = px >= 0 && px < 9 && py >= 0 && py < 7;
        const std::uint32_t want = inside ? colour(px, py) & 0xFFFFFF : 0x404040;
        ASSERT_EQ(board.at(i, j), want) << i << "," << j;
      }
    EXPECT_TRUE(board.BandIntact());
  }
}

// Turned pictures: each canvas pixel takes the picture pixel under the
// inverse turn of its centre; a growing angle turns clockwise on the screen.
// Quarter turns land exactly; other angles may differ only where the exact
// sample falls on a pixel boundary.
TEST(RasterGeometry, TurnedPicturesSampleThroughTheInverseTurn) {
  OnEveryPath([] {
    const struct {
      int w, h;
      float x, y, px, py, degrees;
    } cases[] = {
        {64, 54, 68, 53, 32, 27, 90},     {64, 54, 68, 53, 32, 27, 180},    {64, 54, 68, 53, 32, 27, 270},
        {64, 54, 68, 53, 32, 27, 360},    {64, 54, 68, 53, 32, 27, -90},    {64, 54, 68, 53, 32, 27, 720},
        {5, 4, 20, 20, 2.5f, 2, 90},      {5, 4, 20, 20, 2.5f, 2, 270},     {7, 3, 10, 10, 0, 0, 90},
        {64, 54, 68, 53, 32, 27, 25},     {64, 54, 68, 53, 32, 27, 133.5f}, {64, 54, -20, -10, 32, 27, 45},
        {40, 30, 80, 60, 0, 0, 1},        {40, 30, 100, 70, 40, 30, 359},   {40, 30, 30, 10, 3.25f, 7.5f, -200},
        {64, 54, 100, 90, 32, 27, 1e-3f},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y << " pivot " << c.px << ","
                                      << c.py << " turned " << c.degrees);
      const Picture picture = MakePicture(c.w, c.h, CoordColour);
      Board board(160, 130, 0);
      DrawPicture(board.canvas(), picture, c.x, c.y, c.px, c.py, c.degrees, kSolid);
      const bool quarter = std::fmod(c.degrees, 90.0f) == 0.0f;
      const double tolerance = quarter ? 0.0 : 1e-3;
      int drawn = 0;
      for (int j = 0; j < board.height(); ++j)
        for (int i = 0; i < board.width(); ++i) {
          const Sample s = SampleOf(i, j, c.x, c.y, c.px, c.py, c.degrees);
          if (!quarter && (NearBoundary(s.u, tolerance) || NearBoundary(s.v, tolerance))) continue;
          const bool inside = s.u >= 0 && s.u < c.w && s.v >= 0 && s.v < c.h;
          const std::uint32_t want =
              inside ? CoordColour(static_cast<int>(std::floor(s.u)), static_cast<int>(std::floor(s.v))) & 0xFFFFFF : 0;
          ASSERT_EQ(board.at(i, j), want) << i << "," << j << " samples " << s.u << "," << s.v;
          drawn += inside;
        }
      EXPECT_GT(drawn, 0);
      EXPECT_TRUE(board.BandIntact());
    }
  });
}

// Nothing reaches beyond the canvas, however far off or broken the numbers.
TEST(RasterGeometry, FarOffAndBrokenNumbersDrawNothingOutside) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const Picture picture = MakePicture(16, 12, [](int, int) { return 0xFF112233u; });
  const struct {
    float x, y, px, py, degrees;
  } cases[] = {
      {-16, 0, 0, 0, 0},        {40, 0, 0, 0, 0},          {0, -12, 0, 0, 0},
      {0, 30, 0, 0, 0},         {-30, 5, 8, 6, 45},        {50, 5, 8, 6, 200},
      {1e30f, 5, 0, 0, 10},     {-1e30f, -1e30f, 0, 0, 0}, {5, 5, 1e30f, 0, 30},
      {-1e30f, 5, 1e30f, 0, 0}, {nan, 5, 0, 0, 0},         {5, 5, nan, 0, 0},
      {5, 5, 0, 0, nan},        {inf, 5, 0, 0, 0},         {5, 5, 0, 0, inf},
      {5, 5, 0, 0, 1e30f},      {3e9f, 3e9f, 0, 0, 33},    {2147483520.0f, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " pivot " << c.px << "," << c.py << " turned "
                                    << c.degrees);
    Board board(40, 30);
    DrawPicture(board.canvas(), picture, c.x, c.y, c.px, c.py, c.degrees, kSolid);
    FillRect(board.canvas(), c.x, c.y, 16, 12, c.degrees, kSolid);
    EXPECT_TRUE(board.BandIntact());
    // The finite ones that land wholly outside leave the canvas as it was.
    if (c.degrees == 0 && std::isfinite(c.x + c.y) && (c.x <= -16 || c.x >= 40 || c.y <= -12 || c.y >= 30)) {
      for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) ASSERT_EQ(board.at(i, j), 0x404040u) << i << "," << j;
    }
  }
  // A rectangle far larger than the canvas covers it, and no more.
  Board board(40, 30);
  FillRect(board.canvas(), -1e30f, -1e30f, 3e30f, 3e30f, 0, kSolid);
  EXPECT_EQ(board.at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(board.at(39, 29), 0xFFFFFFu);
  EXPECT_TRUE(board.BandIntact());

  // Pictures without pixels, canvases without pixels.
  for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}, {-3, 4}}) {
    const std::uint8_t one[4] = {1, 2, 3, 255};
    const Picture empty(one, w, h, false);
    EXPECT_EQ(empty.width() * empty.height(), 0);
    Board b(10, 10);
    DrawPicture(b.canvas(), empty, 0, 0, 0, 0, 0, kSolid);
    DrawPicture(b.canvas(), empty, 0, 0, 0, 0, 30, kSolid);
    EXPECT_EQ(b.at(0, 0), 0x404040u);
  }
  const Picture null_pixels(nullptr, 4, 4, false);
  Board b(10, 10);
  DrawPicture(b.canvas(), null_pixels, 0, 0, 0, 0, 0, kSolid);
  EXPECT_EQ(b.at(0, 0), 0x404040u);
  DrawPicture(Canvas{}, picture, 0, 0, 0, 0, 0, kSolid);
  FillRect(Canvas{}, 0, 0, 5, 5, 0, kSolid);
  Clear(Canvas{}, 1, 2, 3);
  DrawPicture(Canvas{b.canvas().pixels, 0, 10, 16}, picture, 0, 0, 0, 0, 0, kSolid);
  EXPECT_EQ(b.at(0, 0), 0x404040u);
}

// A canvas that fills its memory exactly: drawing over its last pixels, on
// every path, reads and writes nothing past it (the sanitizer build checks).
TEST(RasterGeometry, DrawingAtTheLastPixelsStaysInsideTheBuffer) {
  const Picture picture =
      MakePicture(37, 29, [](int x, int y) { return ((x + y) % 3 ? 0x80000000u : 0xFF000000u) | 0x123456u; });
  OnEveryPath([&] {
    for (float degrees : {0.0f, 90.0f, 30.0f}) {
      std::vector<std::uint32_t> pixels(std::size_t{50} * 40, 0x404040);
      const Canvas canvas{pixels.data(), 50, 40, 50};
      // Each x leaves a different number of pixels at the end of a row.
      for (int x = 30; x < 38; ++x) {
        for (int k = 0; k < 3; ++k)
          DrawPicture(canvas, picture, static_cast<float>(x), 25, 5, 5, degrees, PaintOf(3, 200));
        for (int k = 0; k < 3; ++k) DrawPicture(canvas, picture, static_cast<float>(x), 25, 5, 5, degrees, PaintOf(3));
      }
      FillRect(canvas, 45, 35, 20, 20, degrees, PaintOf(3, 100));
      FillRect(canvas, 45, 35, 20, 20, 0, PaintOf(3, 100));
      EXPECT_NE(pixels.back(), 0x404040u) << degrees;
    }
  });
}

// The colour arithmetic is that of SDL 2.26's software renderer (measured
// there, texture ARGB8888 onto an XRGB8888 surface): with no tint and full
// paint alpha it blends with shifts; with a tint or a paint alpha, with
// divisions by 255; solid and masked pixels are tinted copies.
TEST(RasterBlend, ArithmeticOfSdlSoftwareRenderer) {
  OnEveryPath([] {
    const struct {
      const char* what;
      Argb src;
      std::uint32_t dst;
      Paint paint;
      std::uint32_t want;
    } cases[] = {
        {"plain, half", 0x80C83792, 0x649BC1, PaintOf(3), 0x9567A8},
        {"plain, equal colours", 0x0100FF5A, 0x00FFA5, PaintOf(3), 0x00FDA3},
        {"plain, nearly opaque", 0xFEFF00A5, 0x00FFA5, PaintOf(3), 0xFD00A3},
        {"plain, opaque", 0xFFC83792, 0x649BC1, PaintOf(3), 0xC83792},
        {"plain, clear", 0x00C83792, 0x649BC1, PaintOf(3), 0x649BC1},
        {"paint alpha, opaque picture", 0xFFC83792, 0x649BC1, PaintOf(3, 128), 0x9568A9},
        {"paint alpha, half picture", 0x80C83792, 0x649BC1, PaintOf(3, 128), 0x7C81B4},
        {"paint alpha, nearly clear", 0xFF00FF5A, 0x00FFA5, PaintOf(3, 128), 0x00FF7F},
        {"paint alpha rounds to nothing", 0x0100FF5A, 0x00FFA5, PaintOf(3, 128), 0x00FFA5},
        {"tint, opaque", 0xFFC83792, 0x649BC1, PaintOf(3, 255, 255, 204, 0), 0xC82C00},
        {"tint, half", 0x80C83792, 0x649BC1, PaintOf(3, 255, 255, 204, 0), 0x956360},
        {"tint and paint alpha", 0xFFC83792, 0x649BC1, PaintOf(3, 200, 128, 64, 32), 0x632B37},
        {"tint and paint alpha, half", 0x80C83792, 0x649BC1, PaintOf(3, 200, 128, 64, 32), 0x63637C},
        {"tint and paint alpha, faint", 0x03FA05A0, 0x11EEB4, PaintOf(3, 200, 128, 64, 32), 0x10ECB2},
        {"solid ignores alpha", 0x00C83792, 0x649BC1, PaintOf(2, 0, 255, 204, 0), 0xC82C00},
        {"masked, shows", 0x80C83792, 0x649BC1, PaintOf(1, 255, 255, 204, 0), 0xC82C00},
        {"masked, hidden", 0x7FC83792, 0x649BC1, PaintOf(1, 255), 0x649BC1},
        {"masked, paint alpha half", 0xFFC83792, 0x649BC1, PaintOf(1, 128), 0xC83792},
        {"masked, paint alpha under half", 0xFFC83792, 0x649BC1, PaintOf(1, 127), 0x649BC1},
        {"masked, 200 x 164 reaches half", 0xC8C83792, 0x649BC1, PaintOf(1, 164), 0xC83792},
        {"masked, 200 x 163 does not", 0xC8C83792, 0x649BC1, PaintOf(1, 163), 0x649BC1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      for (bool filtered : {false, true}) {
        const Picture picture = MakePicture(
            3, 2, [&](int, int) { return c.src; }, filtered);
        for (float degrees : {0.0f, 90.0f, 30.0f}) {
          Board board(8, 8, c.dst);
          DrawPicture(board.canvas(), picture, 2, 2, 1.5f, 1, degrees, c.paint);
          EXPECT_EQ(board.at(3, 3), c.want) << "turned " << degrees << (filtered ? ", filtered" : "");
        }
      }
    }

    // Rectangles: the paint colour over the canvas, as an opaque picture.
    const struct {
      Paint paint;
      std::uint32_t dst, want;
    } fills[] = {
        {PaintOf(3, 128, 200, 55, 146), 0x649BC1, 0x9568A9}, {PaintOf(3, 255, 200, 55, 146), 0x649BC1, 0xC83792},
        {PaintOf(3, 0, 200, 55, 146), 0x649BC1, 0x649BC1},   {PaintOf(3, 2, 0, 255, 90), 0x00FFA5, 0x00FFA3},
        {PaintOf(1, 127, 200, 55, 146), 0x649BC1, 0x649BC1}, {PaintOf(1, 128, 200, 55, 146), 0x649BC1, 0xC83792},
        {PaintOf(2, 0, 200, 55, 146), 0x649BC1, 0xC83792},
    };
    for (const auto& f : fills) {
      SCOPED_TRACE(testing::Message() << "rectangle, blend " << f.paint.blend << " alpha " << int(f.paint.alpha));
      for (float degrees : {0.0f, 90.0f, 30.0f}) {
        Board board(8, 8, f.dst);
        FillRect(board.canvas(), 2, 2, 3, 3, degrees, f.paint);
        EXPECT_EQ(board.at(degrees == 0 ? 3 : 1, 3), f.want) << "turned " << degrees;
      }
    }
  });
}

// Rectangles cover the pixels whose centres lie inside them, turned about
// their corner; a negative extent reaches back from the corner.
TEST(RasterFill, CoversThePixelCentresInside) {
  OnEveryPath([] {
    const struct {
      float x, y, w, h, degrees;
      int left, top, right, bottom;  // covered span, inclusive
    } cases[] = {
        {2, 3, 4, 2, 0, 2, 3, 5, 4},       {2.5f, 3.4f, 2, 1.2f, 0, 2, 3, 3, 4}, {2.6f, 3, 1, 1, 0, 3, 3, 3, 3},
        {2.4f, 3, 0.2f, 1, 0, 2, 3, 2, 3}, {-5, -5, 8, 9, 0, 0, 0, 2, 3},        {15, 10, 10, 10, 0, 15, 10, 19, 14},
        {6, 4, -3, -2, 0, 3, 2, 5, 3},     {10, 5, 4, 2, 90, 8, 5, 9, 8},        {10, 5, 4, 2, 180, 6, 3, 9, 4},
        {10, 5, 4, 2, 270, 10, 1, 11, 4},  {10, 5, 4, 2, -90, 10, 1, 11, 4},     {10, 5, -4, 2, 180, 10, 3, 13, 4},
        {10, 5, 4, -2, 90, 10, 5, 11, 8},  {10, 5, 4, 2, 360, 10, 5, 13, 6},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << " x " << c.h << " turned " << c.degrees);
      Board board(20, 15, 0);
      FillRect(board.canvas(), c.x, c.y, c.w, c.h, c.degrees, PaintOf(3, 255, 1, 2, 3));
      for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 20; ++i) {
          const bool inside = i >= c.left && i <= c.right && j >= c.top && j <= c.bottom;
          ASSERT_EQ(board.at(i, j), inside ? 0x010203u : 0u) << i << "," << j;
        }
      EXPECT_TRUE(board.BandIntact());
    }

    // Turned by an odd angle: the pixels whose centres the turned rectangle holds.
    Board board(40, 40, 0);
    FillRect(board.canvas(), 20, 5, 12, 7, 30, PaintOf(2));
    int covered = 0;
    for (int j = 0; j < 40; ++j)
      for (int i = 0; i < 40; ++i) {
        const Sample s = SampleOf(i, j, 20, 5, 0, 0, 30);
        if (NearBoundary(s.u, 1e-3) || NearBoundary(s.v, 1e-3)) continue;
        const bool inside = s.u >= 0 && s.u < 12 && s.v >= 0 && s.v < 7;
        ASSERT_EQ(board.at(i, j), inside ? 0xFFFFFFu : 0u) << i << "," << j;
        covered += inside;
      }
    EXPECT_NEAR(covered, 12 * 7, 6);
  });
}

// Filtered pictures weigh the four nearest pixels: exact copies at whole
// pixels, means between them, blended edges when turned.
TEST(RasterFiltered, SamplesLinearly) {
  auto colour = [](int x, int y) { return 0xFF000000u | (x * 80u) << 16 | (y * 201u) << 8 | 9; };
  const Picture picture = MakePicture(4, 2, colour, true);
  Board board(12, 8, 0);
  DrawPicture(board.canvas(), picture, 2, 3, 0, 0, 0, kSolid);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(board.at(2 + x, 3 + y), colour(x, y) & 0xFFFFFF);

  // Half a pixel to the right: each pixel the mean of two neighbours (the
  // edge pixels stretch at the ends).
  Board half(12, 8, 0);
  DrawPicture(half.canvas(), picture, 2.5f, 3, 0, 0, 0, kSolid);
  EXPECT_EQ(half.at(3, 3), 0x280009u);  // (0 + 80) / 2
  EXPECT_EQ(half.at(4, 3), 0x780009u);  // (80 + 160) / 2
  EXPECT_EQ(half.at(5, 3), 0xC80009u);  // (160 + 240) / 2
  EXPECT_EQ(half.at(3, 4), 0x28C909u);
  EXPECT_EQ(half.at(2, 3), 0x000009u);  // centre on the left edge: inside, the edge pixel stretched
  EXPECT_EQ(half.at(6, 3), 0u);         // centre on the right edge: outside
}

// Every path draws what the plain one does, pixel for pixel, over pictures
// with clear, opaque and partial runs, at many angles and places (on and
// off the canvas), with every blend, paint alpha and tint. Each picture is
// drawn a few times at the same angle, moved by whole pixels as tiles are,
// and once by a fraction of a pixel.
TEST(RasterPaths, EveryPathDrawsWhatThePlainOneDoes) {
  std::vector<detail::Path> paths = Paths();
  paths.erase(paths.begin());  // the reference itself
  std::mt19937 rng(1234);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) {
    return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
  };
  const std::uint8_t alphas[] = {0, 1, 2, 127, 128, 200, 254, 255};
  const float angles[] = {0, 90, 180, 270, 360, -90, 45, 1, 359, 0.001f};
  for (int round = 0; round < 600; ++round) {
    const int w = uni(1, 70), h = uni(1, 60);
    // Runs of clear, opaque and partial pixels, as the card's pictures have.
    std::vector<Argb> colours(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      int x = 0;
      while (x < w) {
        const int kind = uni(0, 2), length = uni(1, 20);
        for (int k = 0; k < length && x < w; ++k, ++x) {
          const Argb alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<Argb>(uni(0, 255));
          colours[y * w + x] = alpha << 24 | (static_cast<Argb>(rng()) & 0xFFFFFF);
        }
      }
    }
    const bool filtered = uni(0, 3) == 0;
    const Picture picture = MakePicture(
        w, h, [&](int x, int y) { return colours[y * w + x]; }, filtered);
    Paint paint = PaintOf(uni(0, 4) == 0 ? uni(1, 2) : 3, alphas[uni(0, 7)]);
    if (uni(0, 1)) paint.red = uni(0, 255), paint.green = uni(0, 255), paint.blue = uni(0, 255);
    const bool whole = uni(0, 1);
    const float x = whole ? static_cast<float>(uni(-80, 110)) : real(-80, 110);
    const float y = whole ? static_cast<float>(uni(-70, 100)) : real(-70, 100);
    const float px = uni(0, 1) ? static_cast<float>(w) / 2.0f : real(-10, 80);
    const float py = uni(0, 1) ? static_cast<float>(h) / 2.0f : real(-10, 70);
    const float degrees = uni(0, 1) ? angles[uni(0, 9)] : real(-720, 720);
    const float rw = real(-30, 60), rh = real(-30, 60);
    // Moves by whole pixels keep the samples; a move by a fraction shifts them.
    struct Move {
      float dx, dy;
    };
    const Move moves[] = {{0, 0},
                          {static_cast<float>(uni(-40, 40)), static_cast<float>(uni(-40, 40))},
                          {static_cast<float>(uni(-90, 90)), static_cast<float>(uni(-90, 90))},
                          {0.375f, -0.25f}};
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << w << "x" << h << (filtered ? " filtered" : "")
                                    << " at " << x << "," << y << " pivot " << px << "," << py << " turned " << degrees
                                    << " blend " << paint.blend << " alpha " << int(paint.alpha));
    Board noise(100, 80);
    for (int j = 0; j < 80; ++j)
      for (int i = 0; i < 100; ++i) noise.at(i, j) = rng();  // the top byte too: it is never read

    auto draw = [&](Board& board) {
      for (const Move& move : moves) {
        DrawPicture(board.canvas(), picture, x + move.dx, y + move.dy, px, py, degrees, paint);
      }
      DrawPicture(board.canvas(), picture, x, y, px, py, degrees + 7, paint);
      FillRect(board.canvas(), x, y, rw, rh, degrees, paint);
    };
    Board want = noise;
    detail::ForcePath(detail::Path::kPlain);
    draw(want);
    for (detail::Path path : paths) {
      Board got = noise;
      detail::ForcePath(path);
      draw(got);
      ASSERT_TRUE(got.all() == want.all()) << "path " << static_cast<int>(path);
    }
  }
  detail::UseBestPath();
}

// Division by 255 with shifts, as the fast paths do it, for every product of
// two 8-bit values.
TEST(RasterPaths, DivisionBy255IsExact) {
  for (unsigned x = 0; x <= 255 * 255; ++x) ASSERT_EQ(detail::Div255(x), x / 255) << x;
}
