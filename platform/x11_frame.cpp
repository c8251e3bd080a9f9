#include "platform/x11_frame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/x11_window.h"

namespace platform {

namespace {

// For one channel of a visual of colour fields, given its mask: each 8-bit
// value as the pixel bits that show it (0 to none set, 255 to all of the
// mask).
std::array<std::uint32_t, 256> ChannelBits(unsigned long mask) {
  std::array<std::uint32_t, 256> bits{};
  if (mask == 0) return bits;
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;
  for (unsigned long value = 0; value < bits.size(); ++value) {
    bits[value] = static_cast<std::uint32_t>(((value * top + 127) / 255) << shift);
  }
  return bits;
}

constexpr int kHostByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// Set by CatchXError while a shared memory attach is tried: the X server
// refuses it with an error (BadAccess from a server that cannot see the
// segment), which Xlib's default handler would end the process for.
bool x_error_caught = false;
int CatchXError(::Display*, XErrorEvent*) {
  x_error_caught = true;
  return 0;
}

class X11Frame final : public FrameTarget {
 public:
  X11Frame(std::unique_ptr<Window> window, ::Display* display, ::Window xwindow, const XWindowAttributes& attributes)
      : window_(std::move(window)),
        display_(display),
        xwindow_(xwindow),
        visual_(attributes.visual),
        depth_(attributes.depth),
        red_(ChannelBits(attributes.visual->red_mask)),
        green_(ChannelBits(attributes.visual->green_mask)),
        blue_(ChannelBits(attributes.visual->blue_mask)),
        shared_(XShmQueryExtension(display) != False) {
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, xwindow_, GCGraphicsExposures, &values);
  }

  ~X11Frame() override {
    DropImage();
    XFreeGC(display_, gc_);
  }

  X11Frame(const X11Frame&) = delete;
  X11Frame& operator=(const X11Frame&) = delete;

  FrameBuffer Pixels() override {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_->get(), &width, &height);
    if (!image_ || image_->width != width || image_->height != height) {
      DropImage();
      pixels_.clear();
      if (width <= 0 || height <= 0 || !MakeImage(width, height)) return {};
      pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    }
    return {pixels_.data(), width, height, width};
  }

  void Show(int x, int y, int width, int height) override {
    if (!image_) return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, image_->width), bottom = std::min(y + height, image_->height);
    if (left >= right || top >= bottom) return;
    // Only the rectangle shown is converted into the visual's pixels.
    for (int row = top; row < bottom; ++row) {
      const std::uint32_t* in = pixels_.data() + static_cast<std::size_t>(row) * image_->width;
      auto* out =
          reinterpret_cast<std::uint32_t*>(image_->data + static_cast<std::ptrdiff_t>(row) * image_->bytes_per_line);
      for (int col = left; col < right; ++col) {
        const std::uint32_t pixel = in[col];
        out[col] = red_[(pixel >> 16) & 0xFF] | green_[(pixel >> 8) & 0xFF] | blue_[pixel & 0xFF];
      }
    }
    const auto w = static_cast<unsigned>(right - left), h = static_cast<unsigned>(bottom - top);
    if (attached_) {
      XShmPutImage(display_, xwindow_, gc_, image_, left, top, left, top, w, h, False);
    } else {
      XPutImage(display_, xwindow_, gc_, image_, left, top, left, top, w, h);
    }
    // The server has taken the frame before the next one is written, and
    // frames do not pile up faster than it takes them.
    XSync(display_, False);
  }

  void HidePointer() override { SDL_ShowCursor(SDL_DISABLE); }

 private:
  // The image that frames are put on the window from, `width` x `height`:
  // in shared memory when the server offers it and can attach it, else in
  // memory of ours that Xlib sends. False when Xlib cannot make one.
  bool MakeImage(int width, int height) {
    if (shared_) {
      image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &segment_, width, height);
      if (image_ && Attach()) return true;
      if (image_) XDestroyImage(image_);  // its data is still null: nothing else is freed
      image_ = nullptr;
      shared_ = false;  // and not tried again
    }
    image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image_) return false;
    own_.resize(static_cast<std::size_t>(image_->bytes_per_line) * height);
    image_->data = own_.data();
    image_->byte_order = kHostByteOrder;
    return true;
  }

  // Makes the shared memory segment for image_ and has the server attach it.
  bool Attach() {
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* const address = shmat(segment_.shmid, nullptr, 0);
    segment_.shmaddr = static_cast<char*>(address);
    segment_.readOnly = False;
    bool attached = reinterpret_cast<std::intptr_t>(address) != -1;  // shmat's failure
    if (attached) {
      XSync(display_, False);  // errors of earlier requests go where they always go
      x_error_caught = false;
      auto* const previous = XSetErrorHandler(CatchXError);
      attached = XShmAttach(display_, &segment_) != False;
      XSync(display_, False);
      XSetErrorHandler(previous);
      attached = attached && !x_error_caught;
      if (!attached) shmdt(segment_.shmaddr);
    }
    // Gone once both sides let go of it, however the process ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) return false;
    image_->data = segment_.shmaddr;
    image_->byte_order = kHostByteOrder;
    attached_ = true;
    return true;
  }

  void DropImage() {
    if (!image_) return;
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      attached_ = false;
    }
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  std::unique_ptr<Window> window_;
  ::Display* display_;
  ::Window xwindow_;
  Visual* visual_;
  int depth_;
  std::array<std::uint32_t, 256> red_, green_, blue_;
  bool shared_;  // MIT-SHM offered, and no attach failed yet
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  std::vector<char> own_;              // image_'s pixels when not shared
  std::vector<std::uint32_t> pixels_;  // the frame as drawn, 0x00RRGGBB
};

}  // namespace

std::unique_ptr<FrameTarget> MakeX11Frame(std::unique_ptr<Window>& window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  XWindowAttributes attributes{};
  if (!window || !XWindowOf(window->get(), display, xwindow, &attributes) || !ColourFields(attributes.visual)) {
    return nullptr;
  }
  // The conversion writes 32-bit pixels: the layout of 24- and 30-bit depths.
  XImage* probe = XCreateImage(display, attributes.visual, attributes.depth, ZPixmap, 0, nullptr, 1, 1, 32, 0);
  const bool fits = probe != nullptr && probe->bits_per_pixel == 32;
  if (probe) XDestroyImage(probe);
  if (!fits) return nullptr;
  return std::make_unique<X11Frame>(std::move(window), display, xwindow, attributes);
}

}  // namespace platform
