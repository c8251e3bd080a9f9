// The present shim (present_shim.cpp, taken in whole), which also notes the
// frames that the program's own code puts on its window with Xlib: the CPU
// back end does so where SDL gives the window no pixels (a 30-bit screen).
// Puts made inside SDL or an OpenGL driver are left alone: they belong to
// presents the SDL hooks have counted already.

#include "bench/present_shim.cpp"  // NOLINT(bugprone-suspicious-include): one shim, one set of figures

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <link.h>
#include <sys/auxv.h>

namespace {

// Whether `caller` lies in the program itself, not in a library it loaded.
bool InTheProgram(const void* caller) {
  static const void* const program = [] {
    Dl_info info{};
    const auto* headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));  // NOLINT(performance-no-int-to-ptr)
    return dladdr(headers, &info) != 0 ? info.dli_fbase : nullptr;
  }();
  Dl_info info{};
  return program != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase == program;
}

// Any pixel set in the rectangle of a 32-bit image.
bool ImageLit(const XImage* image, int x, int y, unsigned width, unsigned height) {
  if (image->bits_per_pixel != 32) return false;
  for (unsigned row = 0; row < height; ++row) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y + row) *
                                                                                  image->bytes_per_line) +
                         x;
    for (unsigned col = 0; col < width; ++col) {
      if (pixels[col] != 0) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y, int dst_x, int dst_y,
              unsigned width, unsigned height) {
  static auto real =
      Real<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>("XPutImage");
  if (InTheProgram(__builtin_return_address(0))) Count([&] { return ImageLit(image, src_x, src_y, width, height); });
  return real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height);
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y, int dst_x, int dst_y,
                  unsigned width, unsigned height, Bool send_event) {
  static auto real =
      Real<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool)>("XShmPutImage");
  if (InTheProgram(__builtin_return_address(0))) Count([&] { return ImageLit(image, src_x, src_y, width, height); });
  return real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
}

}  // extern "C"
