// The CPU back end: our rasteriser draws the display into the window's own
// pixels when the window is the display's size, else into a buffer of ours
// that is scaled into the window on each present.

#include "platform/cpu_backend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/raster.h"

namespace platform {

namespace {

// A picture made ready for the rasteriser, kept with the picture.
class PreparedPicture final : public ImageDrawable {
 public:
  explicit PreparedPicture(const TImage& image)
      : picture(image.pixmap->pixels.data(), image.width, image.height, (image.flags & FILTEREDIMAGE) != 0) {}
  raster::Picture picture;
};

const raster::Picture& PreparedOf(TImage& image) {
  auto* prepared = dynamic_cast<PreparedPicture*>(image.drawable.get());
  if (!prepared) {
    prepared = new PreparedPicture(image);
    image.drawable.reset(prepared);
  }
  return prepared->picture;
}

// Nearest-pixel scaling of the display into a larger (or smaller) window,
// aspect kept, centred between black bars. Worked out once per window size:
// which source column each window column shows, and where rows repeat.
class Scaler {
 public:
  Scaler(int width, int height, const FrameBuffer& window) {
    const bool fit_width = static_cast<long>(window.width) * height <= static_cast<long>(window.height) * width;
    out_w_ = fit_width ? window.width : static_cast<int>(static_cast<long>(window.height) * width / height);
    out_h_ = fit_width ? static_cast<int>(static_cast<long>(window.width) * height / width) : window.height;
    out_x_ = (window.width - out_w_) / 2;
    out_y_ = (window.height - out_h_) / 2;
    // Each window pixel shows the display pixel under its centre.
    columns_.resize(out_w_);
    for (int x = 0; x < out_w_; ++x) columns_[x] = static_cast<int>((2L * x + 1) * width / (2L * out_w_));
    rows_.resize(out_h_);
    for (int y = 0; y < out_h_; ++y) rows_[y] = static_cast<int>((2L * y + 1) * height / (2L * out_h_));
  }

  void Scale(const raster::Canvas& from, const FrameBuffer& to) const {
    const std::uint32_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < out_h_; ++y) {
      std::uint32_t* out = to.pixels + static_cast<std::size_t>(out_y_ + y) * to.pitch + out_x_;
      if (rows_[y] == previous_row) {
        std::memcpy(out, previous, sizeof(std::uint32_t) * out_w_);
      } else {
        const std::uint32_t* in = from.pixels + static_cast<std::size_t>(rows_[y]) * from.pitch;
        for (int x = 0; x < out_w_; ++x) out[x] = in[columns_[x]];
        previous_row = rows_[y];
      }
      previous = out;
    }
  }

  int x() const { return out_x_; }
  int y() const { return out_y_; }
  int width() const { return out_w_; }
  int height() const { return out_h_; }

 private:
  int out_x_ = 0, out_y_ = 0, out_w_ = 0, out_h_ = 0;
  std::vector<int> columns_;
  std::vector<int> rows_;
};

class CpuBackend final : public Backend {
 public:
  CpuBackend(std::unique_ptr<FrameTarget> target, int width, int height)
      : target_(std::move(target)), width_(width), height_(height) {
    TakeWindowPixels();
  }

  void Clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
    raster::Clear(canvas_, red, green, blue);
  }

  void DrawPicture(TImage& image, float x, float y, float pivot_x, float pivot_y, float degrees,
                   const Paint& paint) override {
    raster::DrawPicture(canvas_, PreparedOf(image), x, y, pivot_x, pivot_y, degrees, paint);
  }

  void FillRect(float x, float y, float width, float height, float degrees, const Paint& paint) override {
    raster::FillRect(canvas_, x, y, width, height, degrees, paint);
  }

  void Present() override {
    if (!window_.pixels) {
      // Nothing to show into.
    } else if (!scaler_) {
      target_->Show(0, 0, width_, height_);
    } else {
      scaler_->Scale(canvas_, window_);
      if (show_whole_window_) {
        target_->Show(0, 0, window_.width, window_.height);  // the bars too, once
        show_whole_window_ = false;
      } else {
        target_->Show(scaler_->x(), scaler_->y(), scaler_->width(), scaler_->height());
      }
    }
    TakeWindowPixels();
  }

  Ref<TPixmap> Read(int x, int y, int width, int height) override {
    Ref<TPixmap> pixmap = CreatePixmap(width, height);
    const int left = std::max(x, 0), right = std::min(x + width, width_);
    for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
      const std::uint32_t* in = canvas_.pixels + static_cast<std::size_t>(row) * canvas_.pitch;
      for (int col = left; col < right; ++col) {
        std::uint8_t* out = pixmap->PixelPtr(col - x, row - y);
        out[0] = static_cast<std::uint8_t>(in[col] >> 16);
        out[1] = static_cast<std::uint8_t>(in[col] >> 8);
        out[2] = static_cast<std::uint8_t>(in[col]);
        out[3] = 255;
      }
    }
    return pixmap;
  }

  bool SettleVSync(int) override { return false; }
  void SetVSync(bool) override {}
  void HidePointer() override { target_->HidePointer(); }
  std::string Name() const override { return "cpu"; }

 private:
  // Where the next frame is drawn: straight into the window when it is the
  // display's size, else into our own buffer. The window's pixels can move
  // when it changes size.
  void TakeWindowPixels() {
    const FrameBuffer window = target_->Pixels();
    if (canvas_.pixels && window.pixels == window_.pixels && window.width == window_.width &&
        window.height == window_.height && window.pitch == window_.pitch) {
      return;
    }
    window_ = window;
    scaler_.reset();
    if (window.pixels && window.width == width_ && window.height == height_) {
      own_ = {};
      canvas_ = {window.pixels, width_, height_, window.pitch};
      return;
    }
    own_.assign(static_cast<std::size_t>(width_) * height_, 0);
    canvas_ = {own_.data(), width_, height_, width_};
    if (!window.pixels) return;
    scaler_.emplace(width_, height_, window);
    for (int row = 0; row < window.height; ++row) {
      std::fill_n(window.pixels + static_cast<std::size_t>(row) * window.pitch, window.width, 0u);
    }
    show_whole_window_ = true;
  }

  std::unique_ptr<FrameTarget> target_;
  const int width_;
  const int height_;
  FrameBuffer window_;
  std::vector<std::uint32_t> own_;
  raster::Canvas canvas_;
  std::optional<Scaler> scaler_;
  bool show_whole_window_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeCpuBackend(std::unique_ptr<FrameTarget> target, int width, int height) {
  return std::make_unique<CpuBackend>(std::move(target), width, height);
}

}  // namespace platform
