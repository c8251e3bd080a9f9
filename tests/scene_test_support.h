#pragma once

// What the scene tests share: the card started and ended, frames stepped by
// hand, seeds that make the random draws come out as a test needs, and the
// screen read back and compared. Key events come from support/keys.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/scene.h"
#include "platform/platform.h"
#include "support/scene.h"

namespace scene_test {

using kittycard::MainVariables;
using platform::Ref;

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The opacity of a layer in its k-th drawn frame: the k-th single-precision
// partial sum of 0.01, which stops growing at 1.
inline float Fade(int k) {
  float f = 0.0f;
  for (int i = 0; i < k; ++i) {
    if (f < 1.0f) f = f + 0.01f;
  }
  return f;
}

// The opacity of a layer in its 1st, 100th and 101st (and every later) drawn frame.
constexpr float kFirstFade = 0.0099999998f;
constexpr float kHundredthFade = 0.99999934f;
using support::kFullFade;

inline std::string Utf8(const Ref<platform::String>& s) { return s->ToUtf8(); }

// The records of a list, each as its class.
template <class T>
std::vector<Ref<T>> Records(const Ref<platform::TList>& list, const platform::ClassRecord& cls) {
  std::vector<Ref<T>> out;
  for (Ref<platform::TListEnum> e = list->ObjectEnumerator(); e->HasNext();) {
    out.push_back(platform::DowncastObject<T>(e->NextObject(), cls));
  }
  return out;
}

// Seeds the generator with the first seed whose draws satisfy `wanted` (which
// makes the draws) and gives it; the draws then start over from that seed.
template <class Wanted>
std::int32_t SeedSoThat(Wanted wanted) {
  for (std::int32_t seed = 1; seed < 50'000'000; ++seed) {
    platform::SeedRandom(seed);
    if (wanted()) {
      platform::SeedRandom(seed);
      return seed;
    }
  }
  ADD_FAILURE() << "no seed found";
  return 0;
}

// The random draws of one frame of the full scene: the blink test while no
// blink runs, the bonus test before the bonus event.
struct LayerFiveDraws {
  int blink = 0;  // RandomInt(400, 1)
  int bonus = 0;  // RandomInt(1000, 1)
};
inline LayerFiveDraws DrawBoth() {
  LayerFiveDraws d;
  d.blink = platform::RandomInt(400, 1);
  d.bonus = platform::RandomInt(1000, 1);
  return d;
}

struct Rgba {
  int r, g, b, a;
};

class Screen {
 public:
  explicit Screen(Ref<platform::TPixmap> pixmap) : pixmap_(std::move(pixmap)) {}
  Rgba At(int x, int y) const {
    const std::uint8_t* p = pixmap_->PixelPtr(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  bool Is(int x, int y, int r, int g, int b, int tolerance = 0) const {
    const Rgba c = At(x, y);
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
  }
  // Pixels of the rectangle within `tolerance` of the colour.
  int Count(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Is(x, y, r, g, b, tolerance) ? 1 : 0;
    }
    return n;
  }
  const platform::TPixmap& pixmap() const { return *pixmap_; }

  // Writes a PNG through ImageMagick (for looking at a frame by eye).
  void SaveAs(const std::string& png_path) const {
    const std::string ppm = png_path + ".ppm";
    FILE* f = std::fopen(ppm.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", pixmap_->width, pixmap_->height);
    for (int y = 0; y < pixmap_->height; ++y) {
      for (int x = 0; x < pixmap_->width; ++x) std::fwrite(pixmap_->PixelPtr(x, y), 1, 3, f);
    }
    std::fclose(f);
    const std::string cmd = "convert '" + ppm + "' '" + png_path + "' && rm -f '" + ppm + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not write %s\n", png_path.c_str());
  }

 private:
  Ref<platform::TPixmap> pixmap_;
};

inline Screen GrabScreen() { return Screen(platform::GrabPixmap(0, 0, 640, 480)); }

// Where a test leaves frames for a person to look at: beside the test program,
// which lies in the build directory.
inline std::filesystem::path FrameDumpDir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : exe.parent_path()) / "frames";
}

// Two frames the same in every pixel's red, green and blue. When they differ,
// says how many pixels do, where the first one (row by row) and the box around
// all of them lie, with both colours there, and writes both frames as PNGs
// named after `name`.
inline ::testing::AssertionResult SameFrame(const Screen& got, const Screen& want, const std::string& name,
                                            const char* got_label = "card", const char* want_label = "by-hand") {
  const platform::TPixmap& a = got.pixmap();
  const platform::TPixmap& b = want.pixmap();
  if (a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure() << name << ": frames of " << a.width << " x " << a.height << " and " << b.width
                                         << " x " << b.height;
  }
  long differing = 0;
  int first_x = -1, first_y = -1;
  int left = a.width, top = a.height, right = -1, bottom = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint8_t* p = a.PixelPtr(x, y);
      const std::uint8_t* q = b.PixelPtr(x, y);
      if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
      if (differing++ == 0) first_x = x, first_y = y;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  auto colour = [](const Screen& s, int x, int y) {
    const Rgba c = s.At(x, y);
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return out.str();
  };
  std::error_code error;
  const std::filesystem::path dir = FrameDumpDir();
  std::filesystem::create_directories(dir, error);
  const std::string stem = (dir / name).string();
  got.SaveAs(stem + "-" + got_label + ".png");
  want.SaveAs(stem + "-" + want_label + ".png");
  return ::testing::AssertionFailure() << name << ": " << differing << " of " << a.width * a.height
                                       << " pixels differ, within x " << left << " to " << right << ", y " << top
                                       << " to " << bottom << "; the first at (" << first_x << ", " << first_y
                                       << "): " << got_label << " " << colour(got, first_x, first_y) << ", "
                                       << want_label << " " << colour(want, first_x, first_y)
                                       << "; both frames written as " << stem << "-*.png";
}

// The card after its start-up, on a window-less display.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vars_ = std::make_unique<MainVariables>();
    ASSERT_NO_THROW(kittycard::StartUp(*vars_, 0));
  }

  void TearDown() override { support::EndScene(vars_); }

  MainVariables& v() { return *vars_; }

  // One frame as the loop makes it, less the wait. The frame before is
  // flipped first, so that the back buffer holds the newest frame.
  void Frame() {
    if (drawn_) platform::Flip(0);
    kittycard::FrameStep(*vars_);
    drawn_ = true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  void SkipToFullScene() { support::SkipToFullScene(v()); }

 private:
  std::unique_ptr<MainVariables> vars_;
  bool drawn_ = false;
};

// The card as in the frames after frame 224 (support::SkipToFullScene).
class FullSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SkipToFullScene();
  }
};

}  // namespace scene_test
