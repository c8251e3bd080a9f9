#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/raster_paths.h"

namespace platform::raster {

// Pixels kept as 0xAARRGGBB, rows top down.
struct Picture::Data {
  int width = 0;
  int height = 0;
  bool filtered = false;
  std::vector<std::uint32_t> argb;
};

Picture::Picture(const std::uint8_t* rgba, int width, int height, bool filtered) : data_(std::make_unique<Data>()) {
  Data& d = *data_;
  if (width <= 0 || height <= 0 || rgba == nullptr) return;
  d.width = width;
  d.height = height;
  d.filtered = filtered;
  d.argb.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < d.argb.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    d.argb[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
}

Picture::~Picture() = default;

int Picture::width() const { return data_->width; }
int Picture::height() const { return data_->height; }

namespace detail {

namespace {
Path current_path = Path::kBest;
}  // namespace

void ForcePath(Path path) { current_path = path; }
Path CurrentPath() { return current_path; }

}  // namespace detail

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;

// How a picture pixel lands. The arithmetic is that of SDL's software
// renderer, so that both back ends give the same frames: with no tint and no
// paint alpha it blends with shifts; as soon as either is in play, with
// divisions by 255.
enum class Mode {
  kBlendPlain,      // blend 3, paint 255, 255, 255, 255
  kBlendModulated,  // blend 3, any other paint
  kMasked,          // blend 1: opaque where alpha x paint alpha reaches one half
  kSolid,           // blend 2: the tinted pixel, whatever its alpha
};

struct Shading {
  Mode mode;
  std::uint32_t red, green, blue, alpha;
};

Shading ShadingOf(const Paint& paint) {
  Shading s{Mode::kBlendPlain, paint.red, paint.green, paint.blue, paint.alpha};
  if (paint.blend == 1) {
    s.mode = Mode::kMasked;
  } else if (paint.blend == 2) {
    s.mode = Mode::kSolid;
  } else if (paint.red != 255 || paint.green != 255 || paint.blue != 255 || paint.alpha != 255) {
    s.mode = Mode::kBlendModulated;
  }
  return s;
}

// True when nothing the paint can draw would show.
bool DrawsNothing(const Paint& paint) { return paint.blend != 1 && paint.blend != 2 && paint.alpha == 0; }

std::uint32_t Tint(std::uint32_t argb, const Shading& s) {
  const std::uint32_t r = ((argb >> 16) & 255) * s.red / 255;
  const std::uint32_t g = ((argb >> 8) & 255) * s.green / 255;
  const std::uint32_t b = (argb & 255) * s.blue / 255;
  return (r << 16) | (g << 8) | b;
}

// One picture pixel (0xAARRGGBB) onto one canvas pixel.
void Shade(std::uint32_t& dst, std::uint32_t src, const Shading& s) {
  const std::uint32_t a = src >> 24;
  switch (s.mode) {
    case Mode::kBlendPlain: {
      if (a == 0) return;
      if (a == 255) {
        dst = src & kRgb;
        return;
      }
      const std::uint32_t d = dst, na = 255 - a;
      std::uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t sc = (src >> shift) & 255, dc = (d >> shift) & 255;
        out |= (((sc * a) >> 8) + ((dc * na) >> 8)) << shift;
      }
      dst = out;
      return;
    }
    case Mode::kBlendModulated: {
      const std::uint32_t ma = a * s.alpha / 255;
      if (ma == 0) return;
      const std::uint32_t t = Tint(src, s), d = dst, na = 255 - ma;
      std::uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t sc = (t >> shift) & 255, dc = (d >> shift) & 255;
        out |= (sc * ma / 255 + dc * na / 255) << shift;
      }
      dst = out;
      return;
    }
    case Mode::kMasked:
      if (a * s.alpha >= 128 * 255) dst = Tint(src, s);
      return;
    case Mode::kSolid:
      dst = Tint(src, s);
      return;
  }
}

// Where a turned picture's pixels come from. Positions are 16.16 fixed point:
// canvas pixel (i, j) samples the picture at u = u0 + i du_di + j du_dj,
// v = v0 + i dv_di + j dv_dj, the image of its centre through the inverse
// turn. Every path steps through exactly these values, so all of them agree
// to the pixel. Only canvas pixels inside [i0, i1) x [j0, j1) are looked at.
struct Mapping {
  std::int64_t u0, v0, du_di, du_dj, dv_di, dv_dj;
  std::int64_t u_end, v_end;  // the picture's extent: 0 <= u < u_end, 0 <= v < v_end
  int i0, i1, j0, j1;
};

constexpr double kFixedOne = 65536.0;
// Beyond this the fixed-point sums could overflow: nothing that far can show.
constexpr double kFixedLimit = 70368744177664.0;  // 2^46

// The cosine and sine of the turn; quarter turns exactly, so that no rounding
// shifts a pixel.
void Turn(double degrees, double& c, double& s) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0.0) {
    c = 1, s = 0;
  } else if (a == 90.0) {
    c = 0, s = 1;
  } else if (a == 180.0) {
    c = -1, s = 0;
  } else if (a == 270.0) {
    c = 0, s = -1;
  } else {
    const double r = a * std::numbers::pi / 180.0;
    c = std::cos(r);
    s = std::sin(r);
  }
}

// A w x h area whose top-left corner lands at (x, y) before turning, turned by
// `degrees` about its point (px, py). False when nothing of it can reach the
// canvas (or the numbers are not finite).
bool MapArea(const Canvas& canvas, double w, double h, double x, double y, double px, double py, double degrees,
             Mapping& m) {
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return false;
  if (!(w > 0) || !(h > 0)) return false;
  for (double v : {w, h, x, y, px, py, degrees}) {
    if (!std::isfinite(v)) return false;
  }
  double c = 1, s = 0;
  Turn(degrees, c, s);
  const double sx = x + px, sy = y + py;  // the pivot on the canvas
  double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
  for (auto [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) {
    const double dx = cx - px, dy = cy - py;
    const double qx = sx + dx * c - dy * s, qy = sy + dx * s + dy * c;
    min_x = std::min(min_x, qx), max_x = std::max(max_x, qx);
    min_y = std::min(min_y, qy), max_y = std::max(max_y, qy);
  }
  // Pixel centres inside the box, with a pixel to spare for the rounding of
  // the fixed-point steps; the exact test is made per pixel.
  const double cw = canvas.width, ch = canvas.height;
  m.i0 = static_cast<int>(std::clamp(std::floor(min_x - 0.5) - 1, 0.0, cw));
  m.i1 = static_cast<int>(std::clamp(std::ceil(max_x - 0.5) + 2, 0.0, cw));
  m.j0 = static_cast<int>(std::clamp(std::floor(min_y - 0.5) - 1, 0.0, ch));
  m.j1 = static_cast<int>(std::clamp(std::ceil(max_y - 0.5) + 2, 0.0, ch));
  if (m.i0 >= m.i1 || m.j0 >= m.j1) return false;

  // The inverse turn of the canvas point (0.5, 0.5).
  const double ox = 0.5 - sx, oy = 0.5 - sy;
  const double u0 = (px + c * ox + s * oy) * kFixedOne;
  const double v0 = (py - s * ox + c * oy) * kFixedOne;
  if (!(std::fabs(u0) < kFixedLimit) || !(std::fabs(v0) < kFixedLimit)) return false;
  m.u0 = std::llround(u0);
  m.v0 = std::llround(v0);
  m.du_di = std::llround(c * kFixedOne);
  m.du_dj = std::llround(s * kFixedOne);
  m.dv_di = -m.du_dj;
  m.dv_dj = m.du_di;
  m.u_end = std::llround(std::min(w * kFixedOne, kFixedLimit));
  m.v_end = std::llround(std::min(h * kFixedOne, kFixedLimit));
  return true;
}

// The picture's colour at (u, v), 16.16, weighing the four nearest pixel
// centres; beyond the outermost centres the edge pixels stretch.
std::uint32_t SampleLinear(const Picture::Data& p, std::int64_t u, std::int64_t v) {
  const std::int64_t uc = u - 32768, vc = v - 32768;
  const std::int64_t x = uc >> 16, y = vc >> 16;
  const std::uint32_t fx = static_cast<std::uint32_t>(uc >> 8) & 255, fy = static_cast<std::uint32_t>(vc >> 8) & 255;
  const int x0 = static_cast<int>(std::clamp<std::int64_t>(x, 0, p.width - 1));
  const int x1 = static_cast<int>(std::clamp<std::int64_t>(x + 1, 0, p.width - 1));
  const int y0 = static_cast<int>(std::clamp<std::int64_t>(y, 0, p.height - 1));
  const int y1 = static_cast<int>(std::clamp<std::int64_t>(y + 1, 0, p.height - 1));
  const std::uint32_t* row0 = &p.argb[static_cast<std::size_t>(y0) * p.width];
  const std::uint32_t* row1 = &p.argb[static_cast<std::size_t>(y1) * p.width];
  const std::uint32_t p00 = row0[x0], p10 = row0[x1], p01 = row1[x0], p11 = row1[x1];
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const std::uint32_t top = ((p00 >> shift) & 255) * (256 - fx) + ((p10 >> shift) & 255) * fx;
    const std::uint32_t bottom = ((p01 >> shift) & 255) * (256 - fx) + ((p11 >> shift) & 255) * fx;
    out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
  }
  return out;
}

// The reference: every pixel of the box, tested and sampled on its own.
void DrawPlain(const Canvas& canvas, const Picture::Data& p, const Mapping& m, const Shading& s) {
  for (int j = m.j0; j < m.j1; ++j) {
    std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(j) * canvas.pitch;
    for (int i = m.i0; i < m.i1; ++i) {
      const std::int64_t u = m.u0 + i * m.du_di + j * m.du_dj;
      const std::int64_t v = m.v0 + i * m.dv_di + j * m.dv_dj;
      if (u < 0 || u >= m.u_end || v < 0 || v >= m.v_end) continue;
      const std::uint32_t src =
          p.filtered ? SampleLinear(p, u, v) : p.argb[static_cast<std::size_t>(v >> 16) * p.width + (u >> 16)];
      Shade(row[i], src, s);
    }
  }
}

void FillSpans(const Canvas& canvas, int i0, int i1, int j0, int j1, const Shading& s) {
  for (int j = j0; j < j1; ++j) {
    std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(j) * canvas.pitch;
    for (int i = i0; i < i1; ++i) Shade(row[i], 0xFFFFFFFFu, s);
  }
}

// The first pixel index whose centre lies at or after `edge`, within [0, limit].
int FirstCentreFrom(double edge, int limit) { return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, double(limit))); }

}  // namespace

void Clear(const Canvas& canvas, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return;
  const std::uint32_t colour = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  for (int j = 0; j < canvas.height; ++j) {
    std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(j) * canvas.pitch;
    std::fill(row, row + canvas.width, colour);
  }
}

void DrawPicture(const Canvas& canvas, const Picture& picture, float x, float y, float pivot_x, float pivot_y,
                 float degrees, const Paint& paint) {
  const Picture::Data& p = picture.data();
  if (p.width <= 0 || p.height <= 0 || DrawsNothing(paint)) return;
  Mapping m;
  if (!MapArea(canvas, p.width, p.height, x, y, pivot_x, pivot_y, degrees, m)) return;
  DrawPlain(canvas, p, m, ShadingOf(paint));
}

void FillRect(const Canvas& canvas, float x, float y, float width, float height, float degrees, const Paint& paint) {
  if (DrawsNothing(paint) || canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0) return;
  if (!std::isfinite(degrees)) return;
  const Shading s = ShadingOf(paint);
  // A negative extent reaches back from the corner.
  const double left = std::min(0.0, double(width)), top = std::min(0.0, double(height));
  const double w = std::fabs(double(width)), h = std::fabs(double(height));
  double c = 1, sn = 0;
  Turn(degrees, c, sn);
  if (c == 1 && sn == 0) {
    // Upright: the pixels whose centres lie inside, worked out exactly.
    if (!std::isfinite(double(x) + y + w + h)) return;
    const int i0 = FirstCentreFrom(x + left, canvas.width), i1 = FirstCentreFrom(x + left + w, canvas.width);
    const int j0 = FirstCentreFrom(y + top, canvas.height), j1 = FirstCentreFrom(y + top + h, canvas.height);
    FillSpans(canvas, i0, i1, j0, j1, s);
    return;
  }
  Mapping m;
  if (!MapArea(canvas, w, h, x + left, y + top, -left, -top, degrees, m)) return;
  for (int j = m.j0; j < m.j1; ++j) {
    std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(j) * canvas.pitch;
    for (int i = m.i0; i < m.i1; ++i) {
      const std::int64_t u = m.u0 + i * m.du_di + j * m.du_dj;
      const std::int64_t v = m.v0 + i * m.dv_di + j * m.dv_dj;
      if (u < 0 || u >= m.u_end || v < 0 || v >= m.v_end) continue;
      Shade(row[i], 0xFFFFFFFFu, s);
    }
  }
}

}  // namespace platform::raster
