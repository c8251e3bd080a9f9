// Pictures: the PNG loader, picture flags and handles.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One test picture for EncodePng. Width, height, colour type and bit depth go straight into the
// IHDR chunk, and samples must hold height rows of png_get_rowbytes bytes each, packed as stored,
// so two 2-bit gray pixels share one byte.
struct PngShape {
  int width, height, color_type, bit_depth;
  Bytes samples;  // rows of packed samples as the PNG stores them
  std::vector<png_color> palette = {};
  Bytes trns = {};          // palette alphas, or a gray/RGB key in 16-bit big-endian samples
  bool gamma_chunk = true;  // a gAMA chunk that a correcting decoder would act on
};

// libpng write callback: appends each piece of encoded output to the vector that png_set_write_fn
// set as the io pointer, so the whole file builds up in memory.
void WriteToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Output goes straight into the vector, so a flush has nothing to do.
void Flush(png_structp) {}

Bytes EncodePng(const PngShape& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to here; the structs are freed and an empty vector comes
  // back along with a test failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "test PNG not written";
    return {};
  }
  png_set_write_fn(png, &out, WriteToVector, Flush);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.trns.empty()) {
    if (s.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    } else {
      // The key is read as big-endian pairs, so trns {0, 6} keys the gray value 6; with fewer than
      // six bytes only gray and red are set.
      png_color_16 key{};
      key.gray = key.red = static_cast<png_uint_16>(s.trns[0] << 8 | s.trns[1]);
      if (s.trns.size() >= 6) {
        key.green = static_cast<png_uint_16>(s.trns[2] << 8 | s.trns[3]);
        key.blue = static_cast<png_uint_16>(s.trns[4] << 8 | s.trns[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  // The decode test expects the stored values, so the loader must not act on this gAMA chunk.
  if (s.gamma_chunk) png_set_gAMA(png, info, 1.0 / 1.8);
  png_write_info(png, info);
  // Rows are taken from consecutive slices of samples, each one rowbytes long, so samples must be
  // at least height times that size.
  const std::size_t row = png_get_rowbytes(png, info);
  for (int y = 0; y < s.height; ++y) png_write_row(png, s.samples.data() + y * row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Embedded files must stay in place for the whole run.
std::deque<Bytes>& Kept() {
  // A deque keeps existing elements in place when more are appended, so the pointers given to
  // RegisterEmbeddedFile stay valid while later tests add files.
  static std::deque<Bytes> kept;
  return kept;
}

// Keeps the bytes in Kept, registers that stored copy under the name and expects 1 back; the
// returned "incbin::" URL is how LoadImage reaches the file.
Ref<String> Register(const std::string& name, Bytes bytes) {
  Kept().push_back(std::move(bytes));
  const Bytes& b = Kept().back();
  EXPECT_EQ(RegisterEmbeddedFile(StringFromUtf8(name), b.data(), static_cast<int>(b.size())), 1) << name;
  return StringFromUtf8("incbin::" + name);
}

// Copies the pixmap samples into ints, so a whole picture compares with one vector.
std::vector<int> Pixels(const Ref<TImage>& image) {
  return {image->pixmap->pixels.begin(), image->pixmap->pixels.end()};
}

class ImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitPlatform(); }
};

}  // namespace

// Every kind of PNG becomes 8-bit RGBA with the stored values unchanged.
TEST_F(ImageTest, DecodesEveryPngKindToRgbaAsStored) {
  // Worked cases: gray2's byte 0b01110000 holds the 2-bit values 1 and 3, which become 85 and 255;
  // rgba16 turns 0xCC00 into 204; palette4's 0x10 holds index 1, then index 0; in palette_trns
  // entry 0 gets alpha 0, while entry 1, past the single tRNS byte, stays opaque.
  const struct {
    const char* name;
    PngShape shape;
    std::vector<int> rgba;  // the two pixels of a 2 x 1 picture
  } cases[] = {
      {"rgba8",
       {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 204, 0, 255, 10, 20, 30, 40}},
       {255, 204, 0, 255, 10, 20, 30, 40}},
      {"rgb8", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 100, 50}}, {1, 2, 3, 255, 200, 100, 50, 255}},
      {"rgba16",
       {2,
        1,
        PNG_COLOR_TYPE_RGB_ALPHA,
        16,
        {0xFF, 0x00, 0xCC, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x80, 0x00}},
       {255, 204, 0, 255, 0x12, 0x34, 0x56, 0x80}},
      {"gray8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77}}, {0, 0, 0, 255, 77, 77, 77, 255}},
      {"gray2", {2, 1, PNG_COLOR_TYPE_GRAY, 2, {0b01110000}}, {85, 85, 85, 255, 255, 255, 255, 255}},
      {"gray_alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 0, 200, 128}}, {9, 9, 9, 0, 200, 200, 200, 128}},
      {"gray_key", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6}, {}, {0, 6}}, {5, 5, 5, 255, 6, 6, 6, 0}},
      {"palette_trns",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{10, 20, 30}, {255, 204, 0}}, {0}},
       {255, 204, 0, 255, 10, 20, 30, 0}},
      {"palette4",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {{7, 8, 9}, {90, 80, 70}}},
       {90, 80, 70, 255, 7, 8, 9, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<TImage> image = LoadImage(Register(std::string("./decode/") + c.name + ".png", EncodePng(c.shape)), 0);
    // An ASSERT returns from the whole test, so a null picture also skips the cases after it.
    ASSERT_FALSE(image.IsNull());
    EXPECT_EQ(ImageWidth(image), 2);
    EXPECT_EQ(ImageHeight(image), 1);
    EXPECT_EQ(Pixels(image), c.rgba);
  }
}

TEST_F(ImageTest, BrokenDataGivesNullAndSaysWhy) {
  // A valid 16 x 16 RGBA PNG with every sample 7; the broken cases below are edits of its bytes.
  PngShape shape{16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(std::size_t{16} * 16 * 4, 7)};
  const Bytes good = EncodePng(shape);
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes bad_crc = good;
  // In the PNG layout, 8 signature bytes come first, then the IHDR length at 8, its type at 12,
  // its 13 data bytes at 16 and its CRC at 29 to 32, so flipping byte 30 breaks only the CRC.
  bad_crc[30] ^= 0x55;  // inside the header chunk
  Bytes huge = good;    // a header that claims 100000 x 100000 pixels
  // Width at 16 to 19 and height at 20 to 23, both big-endian.
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
  // The CRC covers the type and the data, the 17 bytes from 12, and is written back big-endian at
  // 29, so only the size check can reject this header.
  const uLong crc = crc32(0, huge.data() + 12, 17);  // the header chunk stays valid
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  const struct {
    const char* name;
    Bytes bytes;
    const char* why;
  } cases[] = {
      {"empty", {}, "not a PNG picture"},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, "not a PNG picture"},
      {"signature_only", Bytes(good.begin(), good.begin() + 8), "the data ends before the picture does"},
      {"truncated", truncated, "the data ends before the picture does"},
      {"bad_crc", bad_crc, "IHDR: CRC error"},
      {"huge", huge, "Invalid IHDR data"},
  };
  // The reason comes back with the Null object, for the caller to say; the
  // loader itself says nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<String> url = Register(std::string("./broken/") + c.name + ".png", c.bytes);
    std::string why;
    // Stderr is captured around each load so the test can check that the loader printed nothing.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadImage(url, 0, &why).IsNull());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(why, c.why);
  }
  std::string why;
  EXPECT_TRUE(LoadImage(StringFromUtf8("incbin::./no/such/file.png"), 0, &why).IsNull());
  EXPECT_EQ(why, "nothing to open there");
  // Without the third argument the reason is dropped, and the result is still Null.
  EXPECT_TRUE(LoadImage(StringFromUtf8("incbin::./no/such/file.png"), 0).IsNull()) << "no one asks why";
}

TEST_F(ImageTest, FlagsSizesAndHandles) {
  const Ref<String> url = Register(
      "./handles/tile.png", EncodePng({64, 54, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(std::size_t{64} * 54 * 4, 255)}));
  Ref<TImage> image = LoadImage(url, 0);
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image->flags, 0);
  EXPECT_EQ(ImageWidth(image), 64);
  EXPECT_EQ(ImageHeight(image), 54);
  EXPECT_EQ(image->handle_x, 0.0f);
  EXPECT_EQ(image->handle_y, 0.0f);
  // Centring halves the size: 64 / 2 = 32 and 54 / 2 = 27.
  CentreImageHandle(image);
  EXPECT_EQ(image->handle_x, 32.0f);
  EXPECT_EQ(image->handle_y, 27.0f);
  SetImageHandle(image, 0, 0);
  EXPECT_EQ(image->handle_x, 0.0f);
  EXPECT_EQ(image->handle_y, 0.0f);

  // LoadImage also takes a pixmap. Here 11 / 2 gives 5.5, so the centre is not rounded to a whole
  // pixel.
  Ref<TImage> odd = LoadImage(CreatePixmap(11, 11), 0);
  CentreImageHandle(odd);
  EXPECT_EQ(odd->handle_x, 5.5f);

  // Flags of -1 do not keep every bit; the result is exactly MASKEDIMAGE | FILTEREDIMAGE.
  EXPECT_EQ(LoadImage(url, -1)->flags, MASKEDIMAGE | FILTEREDIMAGE);
  EXPECT_EQ(LoadImage(url, FILTEREDIMAGE | MIPMAPPEDIMAGE)->flags, 6);
}

// Masking makes black transparent, but only in a picture that has no
// transparency of its own; the pixmap it was made from stays as it was.
TEST_F(ImageTest, MaskingTurnsBlackTransparentInOpaquePictures) {
  Ref<TPixmap> opaque = CreatePixmap(2, 1);
  opaque->pixels = {0, 0, 0, 255, 9, 0, 0, 255};
  // Only the pixel that is 0, 0, 0 counts as black; the one that is 9, 0, 0 keeps its alpha.
  Ref<TImage> masked = LoadImage(opaque, MASKEDIMAGE);
  EXPECT_EQ(Pixels(masked), (std::vector<int>{0, 0, 0, 0, 9, 0, 0, 255}));
  // Masking changed a copy, so the source pixmap still has alpha 255.
  EXPECT_EQ(opaque->pixels[3], 255);
  EXPECT_EQ(Pixels(LoadImage(opaque, 0)), (std::vector<int>{0, 0, 0, 255, 9, 0, 0, 255}));

  Ref<TPixmap> with_alpha = CreatePixmap(2, 1);
  with_alpha->pixels = {0, 0, 0, 255, 9, 0, 0, 100};
  // The second pixel's alpha of 100 makes this picture non-opaque, so masking leaves even the
  // black first pixel at 255.
  EXPECT_EQ(Pixels(LoadImage(with_alpha, MASKEDIMAGE)), (std::vector<int>{0, 0, 0, 255, 9, 0, 0, 100}));
  // Unmasked, the picture shares the pixmap.
  EXPECT_EQ(LoadImage(with_alpha, 0)->pixmap, with_alpha);
}

// Each accessor throws RuntimeError on a Null picture, while LoadImage given a Null pixmap just
// returns Null.
TEST_F(ImageTest, NullPictureRaisesRuntimeError) {
  const Ref<TImage> none;
  EXPECT_THROW(CentreImageHandle(none), RuntimeError);
  EXPECT_THROW(SetImageHandle(none, 1, 2), RuntimeError);
  EXPECT_THROW(ImageWidth(none), RuntimeError);
  EXPECT_THROW(ImageHeight(none), RuntimeError);
  EXPECT_TRUE(LoadImage(Ref<TPixmap>(), 0).IsNull());
}
