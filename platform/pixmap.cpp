/*
 * Decodes PNG bytes with libpng into a TPixmap of 8-bit RGBA rows. LoadPixmap reads the bytes
 * through LoadBytes and hands them to LoadPixmapPNG, which checks the signature, creates the
 * libpng structures inside a Decoder and calls its Run. Any libpng error goes through OnError,
 * which records the reason and longjmps back to Run's setjmp, so Run gives false. The Decoder's
 * destructor frees the libpng structures whether decoding succeeds or fails.
 */
#include "platform/pixmap.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/embedded.h"

namespace platform {

namespace {

constexpr TypeDescription kTPixmapType{"TPixmap", nullptr, 0};

// Pictures larger than this are refused rather than allocated: a corrupt
// header must not ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// 2^26 is 67,108,864 pixels, or 256 MiB of RGBA; a 16384 x 16384 picture passes the side limit
// but, at 2^28 pixels, is refused here.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

struct ReadSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

struct ErrorState {
  std::jmp_buf jump;
  char reason[256] = "unknown error";
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  // Comparing with what is left, rather than adding to pos, cannot overflow; png_error does not
  // return.
  if (count > src->size - src->pos) png_error(png, "the data ends before the picture does");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->reason, sizeof state->reason, "%s", message ? message : "unknown error");
  // Lands at the setjmp in Run, which then gives false.
  std::longjmp(state->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The Null object, with `reason` for whoever asked why.
Ref<TPixmap> Failed(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
}

// Everything that lives across setjmp is kept here, outside the decoding
// function's automatic variables, so a longjmp leaves nothing indeterminate.
struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ErrorState errors;
  ReadSource source{};
  std::vector<png_bytep> rows;
  // Held here, so a pixmap made before a failure is released when the Decoder goes.
  Ref<TPixmap> pixmap;

  ~Decoder() {
    // The info structure is passed only once it exists; both are freed together.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }

  // Gives false with errors.reason set. Holds no C++ object with a
  // destructor on its own frame between setjmp and a possible longjmp.
  bool Run() {
    if (setjmp(errors.jump)) return false;
    png_set_read_fn(png, &source, ReadFromMemory);
    // png_read_info then rejects a width or height above kMaxSide.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
    // The product is taken in 64 bits, so 16384 x 16384 cannot wrap.
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) png_error(png, "the picture is too large");

    // Any PNG becomes 8-bit RGBA; the stored values are kept as they are.
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha after RGB where the data has none, giving four bytes per pixel.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image fill every row through all the passes of an interlaced picture.
    png_set_interlace_handling(png);
    // Makes png_get_rowbytes report the row size after the transformations above.
    png_read_update_info(png, info);
    // Each row must be exactly 4 bytes a pixel: a width of 10 needs 40 bytes.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) png_error(png, "unexpected row layout");

    pixmap = CreatePixmap(static_cast<int>(width), static_cast<int>(height));
    rows.resize(height);
    // Row pointers go straight into the pixmap's pixels, so libpng writes the picture in place.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixmap->PixelPtr(0, static_cast<int>(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
  }
};

}  // namespace

constinit const ClassRecord TPixmapClass =
    ObjectSubclassRecord(&kTPixmapType, sizeof(TPixmap), TPixmap::New, TPixmap::Delete);

int TPixmap::New(Object* self) { return NewInstance<TPixmap>(self, TPixmapClass); }

int TPixmap::Delete(Object* self) { return DeleteInstance<TPixmap>(self); }

Ref<TPixmap> CreatePixmap(int width, int height) {
  // A zero side is accepted and gives a pixmap with no pixels.
  if (width < 0 || height < 0) return nullptr;
  Ref<TPixmap> pixmap = NewObject<TPixmap>(TPixmapClass);
  pixmap->width = width;
  pixmap->height = height;
  pixmap->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return pixmap;
}

Ref<TPixmap> LoadPixmapPNG(const std::uint8_t* data, std::size_t size, std::string* why) {
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return Failed(why, "not a PNG picture");
  Decoder decoder;
  decoder.source = {data, size, 0};
  // The ErrorState is the error pointer, which lets OnError find the jmp_buf.
  decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder.errors, OnError, OnWarning);
  if (decoder.png) decoder.info = png_create_info_struct(decoder.png);
  if (!decoder.png || !decoder.info) return Failed(why, "out of memory");
  // The reason is copied into `why` before the Decoder is destroyed.
  if (!decoder.Run()) return Failed(why, decoder.errors.reason);
  return decoder.pixmap;
}

Ref<TPixmap> LoadPixmap(const Ref<String>& url, std::string* why) {
  std::vector<std::uint8_t> bytes;
  if (!LoadBytes(url, bytes)) return Failed(why, "nothing to open there");
  return LoadPixmapPNG(bytes.data(), bytes.size(), why);
}

}  // namespace platform
