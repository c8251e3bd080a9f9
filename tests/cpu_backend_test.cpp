// The CPU back end and the window it draws into, here a window of memory:
// straight into the window's pixels when it is the display's size, scaled
// with the aspect kept when it is not.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cpu_backend.h"
#include "platform/platform.h"

using namespace platform;

namespace {

struct Shown {
  int x, y, width, height;
  bool operator==(const Shown&) const = default;
};

// A window of memory that records what was shown. Like SDL's window surface,
// a window that changes size gets new pixels the next time they are asked
// for; the old ones stay until then.
class MemoryWindow final : public FrameTarget {
 public:
  struct State {
    std::vector<std::uint32_t> pixels, resized;
    int width = 0, height = 0;
    std::vector<Shown> shown;
  };

  explicit MemoryWindow(std::shared_ptr<State> state) : state_(std::move(state)) {}
  FrameBuffer Pixels() override {
    if (!state_->resized.empty()) state_->pixels = std::move(state_->resized);
    return {state_->pixels.data(), state_->width, state_->height, state_->width};
  }
  void Show(int x, int y, int width, int height) override { state_->shown.push_back({x, y, width, height}); }
  void HidePointer() override {}

  static void Resize(State& state, int width, int height) {
    state.resized.assign(static_cast<std::size_t>(width) * height, 0xDEADBEEF);  // garbage, as SDL gives
    state.width = width;
    state.height = height;
  }

 private:
  std::shared_ptr<State> state_;
};

struct Fixture {
  std::shared_ptr<MemoryWindow::State> window = std::make_shared<MemoryWindow::State>();
  std::unique_ptr<Backend> backend;
  Fixture(int width, int height) {
    MemoryWindow::Resize(*window, width, height);
    window->pixels = std::move(window->resized);
    backend = MakeCpuBackend(std::make_unique<MemoryWindow>(window), 640, 480);
  }
  std::uint32_t At(int x, int y) const { return window->pixels[static_cast<std::size_t>(y) * window->width + x]; }
};

// A 640 x 480 picture whose every pixel is different: drawn solid, it shows
// which display pixel lands where.
Ref<TImage> CodedScreen() {
  Ref<TPixmap> pixmap = CreatePixmap(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = pixmap->PixelPtr(x, y);
      p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 2)), p[3] = 255;
    }
  }
  return LoadImage(pixmap, 0);
}

std::uint32_t CodeOf(int x, int y) {
  return (static_cast<std::uint32_t>(x & 255) << 16) | (static_cast<std::uint32_t>(y & 255) << 8) |
         static_cast<std::uint32_t>((x >> 8) | ((y >> 8) << 2));
}

constexpr Paint kSolid{255, 255, 255, 255, SOLIDBLEND};

}  // namespace

TEST(CpuBackendTest, DrawsStraightIntoAWindowOfTheDisplaysSize) {
  Fixture f(640, 480);
  f.backend->Clear(10, 20, 30);
  EXPECT_EQ(f.At(0, 0), 0x0A141Eu) << "drawn before any present";
  EXPECT_EQ(f.At(639, 479), 0x0A141Eu);
  f.backend->Present();
  EXPECT_EQ(f.window->shown, (std::vector<Shown>{{0, 0, 640, 480}}));
  Ref<TPixmap> read = f.backend->Read(639, 479, 2, 2);
  EXPECT_EQ(read->PixelPtr(0, 0)[2], 30);
  EXPECT_EQ(read->PixelPtr(1, 1)[3], 0) << "outside the display";
}

// Full screen on a screen larger or smaller than the display: the display is
// scaled to the screen's height (or width) in the middle, each window pixel
// showing the display pixel under its centre, between black bars.
TEST(CpuBackendTest, ScalesIntoAWindowOfAnotherSizeWithTheAspectKept) {
  InitPlatform();
  Ref<TImage> coded = CodedScreen();
  struct Case {
    int width, height;  // the window
    Shown picture;      // where the display lands in it
  };
  for (const Case& c :
       {Case{1920, 1080, {240, 0, 1440, 1080}}, Case{480, 320, {27, 0, 426, 320}}, Case{320, 240, {0, 0, 320, 240}}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Fixture f(c.width, c.height);
    for (int frame = 0; frame < 2; ++frame) {
      f.backend->Clear(0, 0, 0);
      f.backend->DrawPicture(*coded, 0, 0, 0, 0, 0, kSolid);
      f.backend->Present();
    }
    // The bars go out once, with the first frame; after that only the picture.
    EXPECT_EQ(f.window->shown, (std::vector<Shown>{{0, 0, c.width, c.height}, c.picture}));
    const Shown& p = c.picture;
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool in_picture = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
        const std::uint32_t want = in_picture ? CodeOf(static_cast<int>((x - p.x + 0.5) * 640 / p.width),
                                                       static_cast<int>((y - p.y + 0.5) * 480 / p.height))
                                              : 0u;
        if (f.At(x, y) != want && ++wrong <= 5) {
          ADD_FAILURE() << "window pixel " << x << "," << y << ": " << std::hex << f.At(x, y) << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    // What tests read back is the display itself, not the window.
    EXPECT_EQ(f.backend->Read(639, 479, 1, 1)->PixelPtr(0, 0)[0], 639 & 255);
  }
}

// A window taller than 4:3 gets bars above and below; one that changes size
// is followed from the next frame on.
TEST(CpuBackendTest, FollowsTheWindowWhenItChangesSize) {
  InitPlatform();
  Fixture f(640, 480);
  Ref<TImage> coded = CodedScreen();
  f.backend->Present();
  MemoryWindow::Resize(*f.window, 800, 800);
  f.backend->Clear(0, 0, 0);  // this frame still goes to the old pixels; the next follows the window
  f.backend->Present();
  f.backend->DrawPicture(*coded, 0, 0, 0, 0, 0, kSolid);
  f.backend->Present();
  EXPECT_EQ(f.window->shown.back(), (Shown{0, 0, 800, 800}));
  EXPECT_EQ(f.At(400, 99), 0u) << "bar above";
  EXPECT_EQ(f.At(0, 100), CodeOf(0, 0));
  EXPECT_EQ(f.At(799, 699), CodeOf(639, 479));
  EXPECT_EQ(f.At(400, 700), 0u) << "bar below";

  MemoryWindow::Resize(*f.window, 640, 480);
  f.backend->Present();
  f.backend->Clear(1, 2, 3);
  EXPECT_EQ(f.At(320, 240), 0x010203u) << "straight into the window again";
}
