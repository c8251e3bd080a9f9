// The card's font and pictures as compiled into the programs: what the scene
// relies on them to hold. PNGs are decoded here with libpng itself, so these
// checks do not depend on the platform's own loader.

#include <gtest/gtest.h>

#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "embedded_assets.h"

namespace {

// One PNG chunk's four-letter type and its data, without the length and CRC around them.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths and for the numbers
// in pHYs and gAMA.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunk list of a PNG file, or an empty list when the bytes are no PNG.
std::vector<Chunk> Chunks(const EmbeddedAsset& file) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (file.size < 8 || std::memcmp(file.data, kSignature, 8) != 0) return chunks;
  std::size_t at = 8;
  // Each chunk is 12 bytes of framing (length, type, CRC) plus its data. Trailing bytes too few to
  // form a chunk are ignored.
  while (at + 12 <= file.size) {
    std::uint32_t length = BigEndian32(file.data + at);
    // A length that runs past the end discards every chunk read so far. A truncated file therefore
    // gives the same empty list as bytes that are no PNG.
    if (at + 12 + length > file.size) return {};
    Chunk c;
    c.type.assign(reinterpret_cast<const char*>(file.data + at + 4), 4);
    // The data starts after the length and type fields. The CRC is skipped and not checked.
    c.data.assign(file.data + at + 8, file.data + at + 8 + length);
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

struct Picture {
  // colour_type and interlace start at -1, so a picture that was never decoded matches no libpng
  // constant.
  int width = 0, height = 0, bit_depth = 0, colour_type = -1, interlace = -1;
  std::vector<std::uint8_t> rgba;  // as stored; valid for 8-bit RGBA only

  // Each pixel takes 4 bytes. Every test asserts width times height before indexing, so a cleared
  // 0 x 0 picture fails there instead of reading rgba.
  Rgba At(int x, int y) const {
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  int Alpha(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

// The read position over the embedded bytes, handed to libpng as its I/O pointer.
struct Reader {
  const std::uint8_t* data;
  std::size_t size, at;
};

// Decodes with no transformation at all. False when libpng refuses the data.
bool Decode(const EmbeddedAsset& file, Picture& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{file.data, file.size, 0};
  std::vector<png_bytep> rows;
  // libpng reports errors by a longjmp back to this point. The read structs are then freed and the
  // decode returns false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // A lambda with no captures converts to the plain function pointer libpng expects. A read past
  // the end raises png_error, which lands in the setjmp branch above.
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep dst, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    if (r->at + n > r->size) png_error(p, "truncated");
    std::memcpy(dst, r->data + r->at, n);
    r->at += n;
  });
  png_read_info(png, info);
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  out.interlace = png_get_interlace_type(png, info);
  // With no transformations set, rows are stored back to back at libpng's row size. For 8-bit RGBA
  // a row is width * 4 bytes, for example 640 * 4 = 2560.
  out.rgba.assign(png_get_rowbytes(png, info) * out.height, 0);
  rows.resize(out.height);
  // The row pointers aim into out.rgba, so png_read_image writes the pixels in place.
  for (int y = 0; y < out.height; ++y) rows[y] = &out.rgba[png_get_rowbytes(png, info) * y];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The picture compiled into the programs, decoded; fails the test when it is
// missing or is not 8-bit RGBA.
Picture Load(const std::string& name) {
  Picture p;
  const EmbeddedAsset* file = FindEmbeddedAsset("./pictures/" + name);
  EXPECT_NE(file, nullptr) << name << " is not embedded";
  // EXPECT is used here rather than ASSERT because gtest's ASSERT only works in functions
  // returning void.
  if (!file) return p;
  EXPECT_TRUE(Decode(*file, p)) << name << " does not decode";
  EXPECT_EQ(p.colour_type, PNG_COLOR_TYPE_RGBA) << name;
  EXPECT_EQ(p.bit_depth, 8) << name;
  // Any other format is cleared to 0 x 0, since rgba would not hold 4 bytes for each pixel.
  if (p.colour_type != PNG_COLOR_TYPE_RGBA || p.bit_depth != 8) p = Picture{};
  return p;
}

struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The smallest box holding every pixel that is not fully transparent.
Box VisibleBox(const Picture& p) {
  // The box starts inverted, so the first visible pixel sets every side. A fully transparent
  // picture keeps x0 = width and x1 = -1, which is an empty box.
  Box b{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.Alpha(x, y) != 0) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  return b;
}

// ------------------------------------------------------------- format

const struct {
  // Each embedded picture with its expected width and height. The format tests loop over this
  // table, and the embedding test expects exactly these files plus the font and its licence.
  const char* name;
  int width, height;
} kPictures[] = {
    {"pink-purple-circle.png", 640, 480},
    {"purple_frame1.png", 640, 480},
    {"big_yellow_star_left.png", 640, 480},
    {"big_yellow_star.png", 500, 450},
    {"catess2-transparency.png", 64, 54},
    {"catess3-transparency.png", 64, 54},
    {"catess4-transparency.png", 64, 54},
    {"catess5-transparency.png", 64, 54},
    {"catgold.png", 64, 54},
    {"flick1.png", 11, 11},
    {"flick2.png", 11, 11},
    {"flick3.png", 11, 11},
    {"flick4.png", 11, 11},
    {"i_have_got_the_midas_touch.png", 640, 480},
};

// SCOPED_TRACE tags each failure with the picture's name. Load itself already checks the colour
// type and the bit depth.
TEST(ArtTest, EveryPictureIsAnEightBitRgbaPngOfItsSize) {
  for (const auto& c : kPictures) {
    SCOPED_TRACE(c.name);
    Picture p = Load(c.name);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.interlace, PNG_INTERLACE_NONE);
  }
}

TEST(ArtTest, EveryPictureHasOneImageChunkAndTheUsualAncillaryChunksOnly) {
  for (const auto& c : kPictures) {
    SCOPED_TRACE(c.name);
    const EmbeddedAsset* file = FindEmbeddedAsset(std::string("./pictures/") + c.name);
    ASSERT_NE(file, nullptr);
    std::map<std::string, std::vector<std::vector<std::uint8_t>>> found;
    // Chunks of the same type are grouped in file order. A file that is no PNG gives an empty map,
    // so its IDAT count fails.
    for (Chunk& chunk : Chunks(*file)) found[chunk.type].push_back(std::move(chunk.data));
    EXPECT_EQ(found["IDAT"].size(), 1u);
    // These are ASSERTs because [0] is indexed below. A missing or short chunk ends the whole test
    // rather than reading out of range.
    ASSERT_EQ(found["pHYs"].size(), 1u);
    // The pHYs data is two 4-byte counts followed by a 1-byte unit: 4 + 4 + 1 = 9 bytes.
    ASSERT_EQ(found["pHYs"][0].size(), 9u);
    EXPECT_EQ(BigEndian32(&found["pHYs"][0][0]), 2835u);
    EXPECT_EQ(BigEndian32(&found["pHYs"][0][4]), 2835u);
    EXPECT_EQ(found["pHYs"][0][8], 1);  // per metre
    ASSERT_EQ(found["gAMA"].size(), 1u);
    ASSERT_EQ(found["gAMA"][0].size(), 4u);
    EXPECT_EQ(BigEndian32(&found["gAMA"][0][0]), 45454u);
    EXPECT_EQ(found["cHRM"].size(), 1u);
    EXPECT_EQ(found["IEND"].size(), 1u);
    // count is used here rather than operator[], so these checks add no empty entries to the map.
    for (const char* absent : {"PLTE", "tRNS", "tEXt", "zTXt", "iTXt", "tIME", "sRGB", "iCCP"})
      EXPECT_EQ(found.count(absent), 0u) << absent;
  }
}

TEST(ArtTest, OnlyTheFontItsLicenceAndTheFourteenPicturesAreEmbedded) {
  // Both lists are sorted before comparing, so the order of embedding does not matter, while any
  // extra or missing file fails the test.
  std::vector<std::string> expected{"./fonts/WELTRON2-LICENSE.txt", "./fonts/WELTRON2.TTF"};
  for (const auto& c : kPictures) expected.push_back(std::string("./pictures/") + c.name);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found;
  for (const EmbeddedAsset& a : EmbeddedAssets()) found.emplace_back(a.name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

// ------------------------------------------------------------- background and frame

TEST(ArtTest, TheBackgroundIsOpaqueEverywhereInItsTwoTones) {
  Picture p = Load("pink-purple-circle.png");
  // Checking the product of the dimensions guards the indexing below.
  ASSERT_EQ(p.width * p.height, 640 * 480);
  int dark = 0, light = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      Rgba c = p.At(x, y);
      ASSERT_EQ(c.a, 255) << x << ", " << y;
      if (c == Rgba{214, 110, 215, 255}) ++dark;
      if (c == Rgba{249, 135, 250, 255}) ++light;
    }
  }
  // Broad bands: most pixels are one tone or the other, the rest smoothed edges.
  EXPECT_GT(dark, 640 * 480 / 4);
  // Each tone must cover more than 640 * 480 / 4 = 76800 of the 307200 pixels.
  EXPECT_GT(light, 640 * 480 / 4);
}

TEST(ArtTest, TheFrameIsOpaqueTopAndBottomAndClearInTheMiddleInEveryColumn) {
  Picture p = Load("purple_frame1.png");
  ASSERT_EQ(p.width * p.height, 640 * 480);
  const Rgba purple{143, 39, 143, 255}, stripe{189, 74, 189, 255};
  // Rows 0 to 479 are split into bands, each checked across all 640 columns. The solid bands must
  // match their colour exactly. The two single rows must have alpha 1 and the middle band alpha 0,
  // whatever their colour.
  const struct {
    int first, last;
    Rgba colour;  // alpha alone when the colour does not matter
    bool colour_matters;
  } rows[] = {
      {0, 89, purple, true},           {90, 99, stripe, true},          {100, 100, {0, 0, 0, 1}, false},
      {101, 378, {0, 0, 0, 0}, false}, {379, 379, {0, 0, 0, 1}, false}, {380, 389, stripe, true},
      {390, 479, purple, true},
  };
  for (const auto& band : rows) {
    for (int y = band.first; y <= band.last; ++y) {
      for (int x = 0; x < 640; ++x) {
        Rgba c = p.At(x, y);
        if (band.colour_matters) {
          ASSERT_EQ(c, band.colour) << x << ", " << y;
        } else {
          ASSERT_EQ(c.a, band.colour.a) << x << ", " << y;
        }
      }
    }
  }
}

// ------------------------------------------------------------- star

const Rgba kStarYellow{255, 204, 0, 255};
// Inclusive boxes of 22 columns by 55 rows each: columns 531 to 552 and rows 366 to 420 for the
// left eye, columns 569 to 590 and rows 367 to 421 for the right.
const Box kLeftEye{531, 366, 552, 420}, kRightEye{569, 367, 590, 421};

TEST(ArtTest, TheStarIsCutOffByTheRightAndBottomEdges) {
  Picture p = Load("big_yellow_star_left.png");
  ASSERT_EQ(p.width * p.height, 640 * 480);
  // The visible area may start anywhere right of column 331 and below row 209, but it must reach
  // the last column and the last row.
  Box b = VisibleBox(p);
  EXPECT_GE(b.x0, 331);
  EXPECT_GE(b.y0, 209);
  EXPECT_EQ(b.x1, 639);
  EXPECT_EQ(b.y1, 479);
  int visible = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) visible += p.Alpha(x, y) != 0;
  // The visible pixels must number between 36864 (12%) and 67584 (22%) of the 307200.
  EXPECT_GT(visible, 640 * 480 * 12 / 100);
  EXPECT_LT(visible, 640 * 480 * 22 / 100);
}

TEST(ArtTest, TheEyelidStripIsStarYellowAroundTwoBlackEyes) {
  Picture p = Load("big_yellow_star_left.png");
  ASSERT_EQ(p.width * p.height, 640 * 480);
  EXPECT_EQ(p.At(560, 340), kStarYellow);
  for (int y = 305; y <= 479; ++y) {
    for (int x = 530; x <= 591; ++x) {
      // Every pixel in columns 530 to 591, from row 305 down, must be exactly yellow outside the
      // eye boxes. The boxes are checked separately below.
      if (kLeftEye.Holds(x, y) || kRightEye.Holds(x, y)) continue;
      ASSERT_EQ(p.At(x, y), kStarYellow) << x << ", " << y;
    }
  }
  for (const Box& eye : {kLeftEye, kRightEye}) {
    // For the left eye the centre is (541, 393), using integer halves of 1083 and 786.
    Rgba core = p.At((eye.x0 + eye.x1) / 2, (eye.y0 + eye.y1) / 2);
    EXPECT_EQ(core, (Rgba{0, 0, 0, 255}));
    int black = 0;
    for (int y = eye.y0; y <= eye.y1; ++y)
      for (int x = eye.x0; x <= eye.x1; ++x) black += p.At(x, y) == Rgba{0, 0, 0, 255};
    // More than 22 * 55 / 2 = 605 of each box's 1210 pixels must be opaque black.
    EXPECT_GT(black, 22 * 55 / 2);  // an eye, not a dot
  }
}

TEST(ArtTest, TheWholeStarIsTheSameStarUncut) {
  Picture cut = Load("big_yellow_star_left.png");
  Picture whole = Load("big_yellow_star.png");
  ASSERT_EQ(cut.width * cut.height, 640 * 480);
  ASSERT_EQ(whole.width * whole.height, 500 * 450);
  // The uncut star starts at the top-left corner and ends no later than column 477 and row 432 of
  // its 500 x 450 canvas.
  Box b = VisibleBox(whole);
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.y0, 0);
  EXPECT_LE(b.x1, 477);
  EXPECT_LE(b.y1, 432);
  // Cut pixel (x, y) must equal whole pixel (x - 331, y - 209). For example, (639, 479) is checked
  // against (308, 270).
  for (int y = 209; y < 480; ++y)
    for (int x = 331; x < 640; ++x) ASSERT_EQ(cut.At(x, y), whole.At(x - 331, y - 209)) << x << ", " << y;
}

// ------------------------------------------------------------- cats

TEST(ArtTest, EachCatTouchesAllFourEdgesAndLeavesAboutFortyPercentGround) {
  // hard marks the picture whose alpha is only ever 0 or 255. fill is the colour expected to be
  // the most frequent, within 8 on each channel.
  const struct {
    const char* name;
    Rgba fill;
    bool hard;
  } cats[] = {
      {"catess2-transparency.png", {216, 185, 158, 255}, false},
      {"catess3-transparency.png", {212, 204, 191, 255}, false},
      {"catess4-transparency.png", {186, 186, 239, 255}, false},
      {"catess5-transparency.png", {200, 159, 200, 255}, false},
      {"catgold.png", {215, 180, 48, 255}, true},
  };
  for (const auto& c : cats) {
    SCOPED_TRACE(c.name);
    Picture p = Load(c.name);
    ASSERT_EQ(p.width * p.height, 64 * 54);
    bool top = false, bottom = false, left = false, right = false;
    int clear = 0, partial = 0;
    std::map<std::tuple<int, int, int>, int> colours;
    for (int y = 0; y < 54; ++y) {
      for (int x = 0; x < 64; ++x) {
        Rgba px = p.At(x, y);
        if (px.a == 0) ++clear;
        if (px.a != 0 && px.a != 255) ++partial;
        // Only fully opaque pixels count toward the edge flags and the colour tally, so partially
        // transparent outline pixels are left out.
        if (px.a != 255) continue;
        top |= y == 0, bottom |= y == 53, left |= x == 0, right |= x == 63;
        ++colours[{px.r, px.g, px.b}];
      }
    }
    EXPECT_TRUE(top && bottom && left && right) << top << bottom << left << right;
    // Clear pixels must number between 1209 (35%) and 1624 (47%) of 3456.
    EXPECT_GT(clear, 64 * 54 * 35 / 100);
    EXPECT_LT(clear, 64 * 54 * 47 / 100);
    if (c.hard) {
      EXPECT_EQ(partial, 0);
    } else {
      EXPECT_GT(partial, 150);  // the outline is smoothed all round
    }
    // The most frequent colour is the fill.
    auto most = std::max_element(colours.begin(), colours.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    // A picture with no opaque pixel leaves the map empty. The ASSERT stops the test before end()
    // is dereferenced.
    ASSERT_NE(most, colours.end());
    EXPECT_NEAR(std::get<0>(most->first), c.fill.r, 8);
    EXPECT_NEAR(std::get<1>(most->first), c.fill.g, 8);
    EXPECT_NEAR(std::get<2>(most->first), c.fill.b, 8);
    // operator[] inserts a zero count when black is absent, so the check fails cleanly. The extra
    // parentheses keep the braced key's commas from splitting the macro arguments.
    EXPECT_GT((colours[{0, 0, 0}]), 150);  // outlined in black
  }
}

TEST(ArtTest, TheTilesShareOneSilhouette) {
  Picture first = Load("catess2-transparency.png");
  ASSERT_EQ(first.width * first.height, 64 * 54);
  // Only alpha is compared, so the tiles may differ in colour but not in shape.
  for (const char* name : {"catess3-transparency.png", "catess4-transparency.png", "catess5-transparency.png"}) {
    SCOPED_TRACE(name);
    Picture p = Load(name);
    ASSERT_EQ(p.width * p.height, 64 * 54);
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(p.Alpha(x, y), first.Alpha(x, y)) << x << ", " << y;
  }
}

// ------------------------------------------------------------- sparkles

TEST(ArtTest, TheSparklesAreHardEdgedAndGrowStepByStep) {
  // Since previous starts at 0, flick1 needs at least one opaque pixel and each later step needs
  // strictly more.
  int previous = 0;
  for (const char* name : {"flick1.png", "flick2.png", "flick3.png", "flick4.png"}) {
    SCOPED_TRACE(name);
    Picture p = Load(name);
    ASSERT_EQ(p.width * p.height, 11 * 11);
    int opaque = 0;
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 11; ++x) {
        int a = p.Alpha(x, y);
        EXPECT_TRUE(a == 0 || a == 255) << x << ", " << y;
        opaque += a == 255;
      }
    }
    EXPECT_GT(opaque, previous);
    previous = opaque;
    // The centre pixel (5, 5) must be clear in flick1 alone.
    EXPECT_EQ(p.Alpha(5, 5) == 0, std::string(name) == "flick1.png") << "a core from the second step on";
  }
  // The last two steps must reach all four edges of the 11 x 11 picture.
  for (const char* name : {"flick3.png", "flick4.png"}) {
    Box b = VisibleBox(Load(name));
    EXPECT_EQ(b.x0, 0) << name;
    EXPECT_EQ(b.y0, 0) << name;
    EXPECT_EQ(b.x1, 10) << name;
    EXPECT_EQ(b.y1, 10) << name;
  }
}

// ------------------------------------------------------------- bubble

TEST(ArtTest, TheBubbleStaysInsideItsBodyAndItsNarrowingTail) {
  Picture p = Load("i_have_got_the_midas_touch.png");
  ASSERT_EQ(p.width * p.height, 640 * 480);
  // The tail region covers rows 296 to 332 and columns 349 to 418, starting right below the body's
  // last row, 295.
  const Box body{232, 158, 506, 295}, tail_reach{349, 296, 418, 332};
  // Seeded with the tail region's 70 columns, so row 296 can be at most that wide. Each later row,
  // including the empty rows past the tail where width is 0, can be no wider than the row above
  // it.
  int previous_width = 418 - 349 + 1;
  for (int y = 0; y < 480; ++y) {
    int width = 0;
    for (int x = 0; x < 640; ++x) {
      if (p.Alpha(x, y) == 0) continue;
      ASSERT_TRUE(body.Holds(x, y) || tail_reach.Holds(x, y)) << x << ", " << y;
      ++width;
    }
    if (y >= 296) {
      EXPECT_LE(width, previous_width) << "row " << y;
      previous_width = width;
    }
  }
  EXPECT_GT(VisibleBox(p).y1, 320);  // there is a tail

  // White inside, with black lettering and its grey shading.
  int white = 0, black = 0, grey = 0;
  // A margin of 8 pixels leaves out the body's border, leaving columns 240 to 498 and rows 166 to
  // 287.
  for (int y = body.y0 + 8; y <= body.y1 - 8; ++y) {
    for (int x = body.x0 + 8; x <= body.x1 - 8; ++x) {
      Rgba c = p.At(x, y);
      EXPECT_EQ(c.a, 255) << x << ", " << y;
      white += c == Rgba{255, 255, 255, 255};
      black += c == Rgba{0, 0, 0, 255};
      // Grey is any neutral shade whose channels are equal and lie strictly between 100 and 200.
      grey += c.r == c.g && c.g == c.b && c.r > 100 && c.r < 200;
    }
  }
  EXPECT_GT(white, black);
  EXPECT_GT(black, 1000);
  EXPECT_GT(grey, 300);
}

// ------------------------------------------------------------- font

const std::u32string kCaptions[] = {
    U"Tout c'ki faut \u00e0 un minou...",
    U"...c'est des croquettes...",
    U"...et des bisous !",
};

class FontTest : public ::testing::Test {
 protected:
  // The face reads straight from the embedded bytes, so those bytes must stay alive for as long as
  // face_ is used.
  void SetUp() override {
    const EmbeddedAsset* file = FindEmbeddedAsset("./fonts/WELTRON2.TTF");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
    ASSERT_EQ(FT_New_Memory_Face(lib_, file->data, FT_Long(file->size), 0, &face_), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 50, 50), 0);
  }
  // An ASSERT failing in SetUp can leave lib_ or face_ null, so each one is freed only if it was
  // made.
  void TearDown() override {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

TEST_F(FontTest, EveryCaptionCharacterHasAGlyph) {
  EXPECT_TRUE(FT_IS_SFNT(face_));
  EXPECT_TRUE(FT_IS_SCALABLE(face_));
  // Glyph index 0 is the missing glyph, so every caption character must map to a real glyph. The
  // hex output names the failing code point.
  for (const std::u32string& caption : kCaptions)
    for (char32_t ch : caption) EXPECT_NE(FT_Get_Char_Index(face_, ch), 0u) << "U+" << std::hex << int(ch);
}

TEST_F(FontTest, EachCaptionIsNarrowerThanTheScreenAtFiftyPixelsPerEm) {
  for (const std::u32string& caption : kCaptions) {
    int width = 0;
    for (char32_t ch : caption) {
      ASSERT_EQ(FT_Load_Char(face_, ch, FT_LOAD_DEFAULT), 0);
      // advance.x is in 26.6 fixed point, so adding 32 and shifting right by 6 rounds to whole
      // pixels. For example, 1650 becomes 1682 >> 6 = 26.
      width += int((face_->glyph->advance.x + 32) >> 6);
    }
    EXPECT_GT(width, 200);
    EXPECT_LT(width, 640);
  }
}

}  // namespace
