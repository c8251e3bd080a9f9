// Whole frames of the card drawn by the CPU back end and by the GPU back end
// on SDL's software renderer. The two sample a turned picture differently;
// everything else is the same pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "demo/scene.h"
#include "platform/platform.h"
#include "platform/sdl_display.h"
#include "support/display.h"
#include "support/scene.h"

using namespace platform;
using kittycard::MainVariables;

namespace {

struct Point {
  double x, y;
};

// Every tile picture is 64 x 54, its handle at its centre.
constexpr double kHalfWidth = 32, kHalfHeight = 27;

// A turned tile's outline: its four corners on the screen, and its centre.
struct Outline {
  Point corner[4];
  Point centre;
};

// One frame as drawn, and the outlines of the turned tiles in it.
struct Frame {
  Ref<TPixmap> pixels;
  std::vector<Outline> tiles;
};

// Where the tiles of the next frame are drawn (their positions before the
// frame moves them), turned by `degrees`.
std::vector<Outline> TileOutlines(const MainVariables& v, double degrees) {
  const double rad = degrees * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
  std::vector<Outline> out;
  for (const Ref<TList>* list : {&v.lstTilesRight, &v.lstTilesLeft, &v.lstTilesDown, &v.lstTilesUp}) {
    for (Ref<TListEnum> e = (*list)->ObjectEnumerator(); e->HasNext();) {
      Ref<kittycard::TZidur> tile = DowncastObject<kittycard::TZidur>(e->NextObject(), kittycard::TZidurClass.base);
      Outline o;
      o.centre = {static_cast<double>(tile->iPosX), static_cast<double>(tile->iPosY)};
      const double dx[4] = {-kHalfWidth, kHalfWidth, kHalfWidth, -kHalfWidth};
      const double dy[4] = {-kHalfHeight, -kHalfHeight, kHalfHeight, kHalfHeight};
      for (int i = 0; i < 4; ++i) {
        o.corner[i] = {tile->iPosX + dx[i] * c - dy[i] * s, tile->iPosY + dx[i] * s + dy[i] * c};
      }
      out.push_back(o);
    }
  }
  return out;
}

Frame StepAndGrab(MainVariables& v) {
  // The angle this frame turns by is the one FrameStep is about to set.
  const int angle = v.iAngle + 1 > 360 ? 0 : v.iAngle + 1;
  Frame frame{nullptr, TileOutlines(v, angle)};
  kittycard::FrameStep(v);
  EXPECT_EQ(v.iAngle, angle);
  frame.pixels = GrabPixmap(0, 0, 640, 480);
  Flip(0);
  return frame;
}

// Frames of the card on one back end, the random draws the same each time,
// from the scene as after frame 224 (every layer in at full opacity): frames
// 226 and 270; then a match (the bonus cat on every tile, the sparkles, the
// speech bubble) and frames 310 and 360. Tiles turn by the frame number
// modulo 361 degrees. Only the last few frames up to each grabbed one are
// drawn (after the match, enough for the bonus cat to slide in a little and
// the sparkles to twinkle); the angle jumps over the others.
struct Grabbed {
  int frame;
  int drawn;  // frames drawn up to it, itself included
};
constexpr Grabbed kGrabbed[] = {{226, 2}, {270, 1}, {310, 10}, {360, 1}};
constexpr int kMatchAfter = 270;

std::vector<Frame> CardFrames(BackendChoice choice, std::string& backend_name) {
  ForceBackend(choice);
  auto v = std::make_unique<MainVariables>();
  kittycard::StartUp(*v, 0);
  backend_name = support::BackendName();
  support::SkipToFullScene(*v);
  support::RemakeSparkles(*v, 2024);
  std::vector<Frame> frames;
  for (const Grabbed& grabbed : kGrabbed) {
    v->iAngle = grabbed.frame - grabbed.drawn;
    for (int i = 1; i < grabbed.drawn; ++i) {
      kittycard::FrameStep(*v);
      Flip(0);
    }
    frames.push_back(StepAndGrab(*v));
    if (grabbed.frame == kMatchAfter) support::ForceMatch(*v);
  }
  support::EndScene(v);
  ForceBackend(BackendChoice::kAutomatic);
  return frames;
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

bool Inside(const Outline& o, Point p) {
  for (int i = 0; i < 4; ++i) {
    const Point a = o.corner[i], b = o.corner[(i + 1) % 4];
    if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;  // corners go clockwise on screen
  }
  return true;
}

enum class Place { kAtAnEdge, kInside, kOffTiles };

// Where the pixel's centre lies: within two pixels of a turned tile's
// outline, else inside a tile, else off every tile.
Place PlaceOnTiles(const std::vector<Outline>& tiles, int x, int y) {
  const Point p{x + 0.5, y + 0.5};
  // Farther than this from a tile's centre is off the tile and its edges.
  static const double reach = std::hypot(kHalfWidth, kHalfHeight) + 2.0;
  bool inside = false;
  for (const Outline& o : tiles) {
    const double dx = p.x - o.centre.x, dy = p.y - o.centre.y;
    if (dx * dx + dy * dy > reach * reach) continue;
    for (int i = 0; i < 4; ++i) {
      if (DistanceToSegment(p, o.corner[i], o.corner[(i + 1) % 4]) <= 2.0) return Place::kAtAnEdge;
    }
    inside = inside || Inside(o, p);
  }
  return inside ? Place::kInside : Place::kOffTiles;
}

// Which pixel of a turned 64 x 54 picture each screen pixel shows, on one
// back end: the picture codes its column in red and its row in green.
// Checked where the source point lies inside the picture, away from its edges
// and from the ties where it falls on the border between two pixels.
// Gives how many checked pixels showed the source pixel at an offset of
// (offset, offset) from the exact point.
int ShowsPixelAt(BackendChoice choice, float degrees, double offset) {
  ForceBackend(choice);
  EXPECT_FALSE(OpenGraphics(640, 480, 0, 60, 0).IsNull());
  Ref<TPixmap> coded = CreatePixmap(64, 54);
  for (int v = 0; v < 54; ++v) {
    for (int u = 0; u < 64; ++u) {
      std::uint8_t* p = coded->PixelPtr(u, v);
      p[0] = static_cast<std::uint8_t>(u * 4), p[1] = static_cast<std::uint8_t>(v * 4), p[2] = 255, p[3] = 255;
    }
  }
  Ref<TImage> picture = LoadImage(coded, 0);
  CentreImageHandle(picture);
  SetBlend(ALPHABLEND);
  SetRotation(degrees);
  DrawImage(picture, 320, 240);
  Ref<TPixmap> shot = GrabPixmap(0, 0, 640, 480);
  CloseGraphics();
  ForceBackend(BackendChoice::kAutomatic);

  const double rad = degrees * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
  int checked = 0, matching = 0;
  for (int y = 190; y < 290; ++y) {
    for (int x = 270; x < 370; ++x) {
      const double dx = x + 0.5 - 320, dy = y + 0.5 - 240;
      const double u = dx * c + dy * s + 32 + offset, v = -dx * s + dy * c + 27 + offset;
      auto clear_of_ties = [](double t) { return std::abs(t - std::round(t)) > 0.02; };
      if (u < 1 || v < 1 || u >= 63 || v >= 53 || !clear_of_ties(u) || !clear_of_ties(v)) continue;
      ++checked;
      const std::uint8_t* p = shot->PixelPtr(x, y);
      matching += (p[0] == static_cast<int>(u) * 4 && p[1] == static_cast<int>(v) * 4) ? 1 : 0;
    }
  }
  EXPECT_GT(checked, 2000);
  return checked - matching;
}

// The CPU back end shows, as our drawing rules say, the picture's pixel under
// each screen pixel's centre. SDL's software renderer, for any turn but a
// quarter turn, shows the one under a point half a pixel up and left of it:
// inside a turned picture the two differ wherever neighbouring pixels do.
TEST(BackendFramesTest, TurnedPictureSampling) {
  for (float degrees : {10.0f, 45.0f, 226.0f, 310.0f}) {
    SCOPED_TRACE(degrees);
    EXPECT_EQ(ShowsPixelAt(BackendChoice::kCpu, degrees, 0.0), 0) << "cpu, at the pixel centre";
    EXPECT_EQ(ShowsPixelAt(BackendChoice::kGpu, degrees, -0.5), 0) << "sdl, half a pixel up and left";
  }
  EXPECT_EQ(ShowsPixelAt(BackendChoice::kGpu, 90.0f, 0.0), 0) << "sdl, a quarter turn at the pixel centre";
}

// Frames 226 and 310 turn the tiles by 226 and 310 degrees, where the two
// back ends sample differently (TurnedPictureSampling): every differing pixel
// lies on a turned tile, inside its outline or within two pixels of it.
// Frames 270 and 360 turn them by a quarter turn, where both sample alike:
// every pixel is the same.
TEST(BackendFramesTest, CpuAndSdlSoftwareDifferOnlyOnTurnedTiles) {
  std::string cpu_name, gpu_name;
  const std::vector<Frame> cpu = CardFrames(BackendChoice::kCpu, cpu_name);
  const std::vector<Frame> gpu = CardFrames(BackendChoice::kGpu, gpu_name);
  ASSERT_EQ(cpu_name, "cpu");
  ASSERT_EQ(gpu_name, "gpu/software");

  for (std::size_t f = 0; f < cpu.size(); ++f) {
    const int number = kGrabbed[f].frame;
    const bool quarter_turn = number % 90 == 0;
    SCOPED_TRACE("frame " + std::to_string(number));
    const TPixmap& a = *cpu[f].pixels;
    const TPixmap& b = *gpu[f].pixels;
    int differing = 0, at_edges = 0, unexplained = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::uint8_t* p = a.PixelPtr(x, y);
        const std::uint8_t* q = b.PixelPtr(x, y);
        if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
        ++differing;
        const Place place = PlaceOnTiles(cpu[f].tiles, x, y);
        at_edges += place == Place::kAtAnEdge ? 1 : 0;
        if ((quarter_turn || place == Place::kOffTiles) && ++unexplained <= 10) {
          ADD_FAILURE() << "pixel " << x << "," << y << (place == Place::kOffTiles ? " off the tiles" : " on a tile")
                        << ": cpu " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ", sdl " << int(q[0]) << ","
                        << int(q[1]) << "," << int(q[2]);
        }
      }
    }
    std::printf("frame %d: %d pixels differ, %d of them within 2 px of a turned tile's edge, %d inside one\n", number,
                differing, at_edges, differing - at_edges);
    if (quarter_turn) {
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
