#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/raster_kernels.h"
#include "platform/raster_paths.h"

namespace platform::raster {

using detail::Kernels;
using detail::Mode;
using detail::Run;
using detail::Shading;

namespace {

// Pixels of a picture, or of a picture turned and sampled onto the canvas
// grid, with each row's visible runs: clear pixels are never looked at, and
// runs that are wholly opaque are copies.
struct Sprite {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, rows top down
  std::vector<Run> runs;
  std::vector<int> row_runs;  // row r's runs: [row_runs[r], row_runs[r + 1])
};

// A stretch of fewer clear pixels than this inside visible ones stays in the run.
constexpr int kClearGap = 16;
// An opaque stretch shorter than this inside a run of partial pixels is not
// worth a run of its own.
constexpr int kOpaqueRun = 32;

void FindRuns(Sprite& s) {
  s.runs.clear();
  s.row_runs.assign(1, 0);
  for (int y = 0; y < s.height; ++y) {
    const std::uint32_t* row = &s.argb[static_cast<std::size_t>(y) * s.width];
    auto alpha = [&](int x) { return row[x] >> 24; };
    int x = 0;
    while (x < s.width) {
      while (x < s.width && alpha(x) == 0) ++x;
      if (x == s.width) break;
      // A visible stretch: up to kClearGap - 1 clear pixels may sit inside it.
      const int begin = x;
      int end = x, clear = 0;
      for (; x < s.width; ++x) {
        if (alpha(x) == 0) {
          if (++clear == kClearGap) break;
        } else {
          clear = 0;
          end = x + 1;
        }
      }
      x = end;
      // Split into long opaque runs and the partial runs between them.
      int partial = begin;
      for (int p = begin; p < end;) {
        if (alpha(p) != 255) {
          ++p;
          continue;
        }
        int q = p;
        while (q < end && alpha(q) == 255) ++q;
        if (q - p >= kOpaqueRun) {
          if (p > partial) s.runs.push_back({partial, p - partial, false});
          s.runs.push_back({p, q - p, true});
          partial = q;
        }
        p = q;
      }
      if (end > partial) s.runs.push_back({partial, end - partial, false});
    }
    s.row_runs.push_back(static_cast<int>(s.runs.size()));
  }
}

// Where the samples of a draw come from. The pivot lands at canvas point
// (ax + fx, ay + fy), with (ax, ay) whole; canvas pixel (i, j), relative to it
// (di, dj) = (i - ax, j - ay), samples the picture at
//   u = u0 + di du_di + dj du_dj,  v = v0 + di dv_di + dj dv_dj
// in 16.16 fixed point: the inverse turn of its centre. Every path walks
// exactly these values, so all agree to the pixel, and moving a draw by whole
// pixels moves its samples with it.
struct TurnKey {
  std::int64_t u0 = 0, v0 = 0, du_di = 0, du_dj = 0;
  bool operator==(const TurnKey&) const = default;
};

struct Mapping {
  TurnKey key;
  std::int64_t dv_di = 0, dv_dj = 0;
  std::int64_t u_end = 0, v_end = 0;  // inside: 0 <= u < u_end, 0 <= v < v_end
  std::int64_t ax = 0, ay = 0;
  // Canvas pixels that can be inside, relative to (ax, ay), with a pixel to
  // spare for the rounding of the fixed-point steps; and that box clipped to
  // the canvas, in canvas pixels.
  std::int64_t rdi0 = 0, rdi1 = 0, rdj0 = 0, rdj1 = 0;
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
};

constexpr double kOne = 65536.0;
// Farther than this nothing can show, and the fixed-point sums could overflow.
constexpr double kFar = 1073741824.0;  // 2^30 pixels

}  // namespace

struct Picture::Data {
  int width = 0;
  int height = 0;
  bool filtered = false;
  Sprite upright;  // the picture as it is: the argb pixels and their runs

  // The turned form last asked for twice running, sampled once and drawn
  // from then on (tiles turned alike, drawn by the hundred). Drawing updates
  // it, so a picture is drawn from one thread at a time.
  mutable TurnKey last_key;
  mutable bool has_last_key = false;
  mutable Sprite turned;
  mutable TurnKey turned_key;
  mutable std::int64_t turned_di = 0, turned_dj = 0;  // its top-left, relative to the pivot pixel
  mutable bool has_turned = false;
};

Picture::Picture(const std::uint8_t* rgba, int width, int height, bool filtered) : data_(std::make_unique<Data>()) {
  Data& d = *data_;
  if (width <= 0 || height <= 0 || rgba == nullptr) return;
  d.width = width;
  d.height = height;
  d.filtered = filtered;
  Sprite& s = d.upright;
  s.width = width;
  s.height = height;
  s.argb.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < s.argb.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    s.argb[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  FindRuns(s);
}

Picture::~Picture() = default;

int Picture::width() const { return data_->width; }
int Picture::height() const { return data_->height; }

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;

Shading ShadingOf(const Paint& paint) {
  Shading s;
  s.red = paint.red, s.green = paint.green, s.blue = paint.blue, s.alpha = paint.alpha;
  s.tinted = paint.red != 255 || paint.green != 255 || paint.blue != 255;
  s.mask_threshold = paint.alpha == 0 ? 256 : (128 * 255 + paint.alpha - 1) / paint.alpha;
  if (paint.blend == MASKBLEND) {
    s.mode = Mode::kMasked;
  } else if (paint.blend == SOLIDBLEND) {
    s.mode = Mode::kSolid;
  } else {
    s.mode = s.tinted || paint.alpha != 255 ? Mode::kBlendModulated : Mode::kBlendPlain;
  }
  return s;
}

// True when nothing the paint can draw would show.
bool DrawsNothing(const Paint& paint) {
  return paint.blend != MASKBLEND && paint.blend != SOLIDBLEND && paint.alpha == 0;
}

bool CanvasUsable(const Canvas& c) { return c.pixels != nullptr && c.width > 0 && c.height > 0 && c.pitch >= c.width; }

std::uint32_t* Row(const Canvas& c, std::int64_t j) { return c.pixels + j * c.pitch; }

// ---- The reference: straight from the rules, one pixel at a time ----

std::uint32_t PlainTint(std::uint32_t argb, const Paint& p) {
  const std::uint32_t r = ((argb >> 16) & 255) * p.red / 255;
  const std::uint32_t g = ((argb >> 8) & 255) * p.green / 255;
  const std::uint32_t b = (argb & 255) * p.blue / 255;
  return (r << 16) | (g << 8) | b;
}

// One picture pixel (0xAARRGGBB) onto one canvas pixel.
void PlainShade(std::uint32_t& dst, std::uint32_t src, const Paint& p) {
  const std::uint32_t a = src >> 24;
  if (p.blend == MASKBLEND) {
    if (a * p.alpha >= 128 * 255) dst = PlainTint(src, p);
    return;
  }
  if (p.blend == SOLIDBLEND) {
    dst = PlainTint(src, p);
    return;
  }
  std::uint32_t out = 0;
  if (p.red == 255 && p.green == 255 && p.blue == 255 && p.alpha == 255) {
    // Shifts, as SDL blends when nothing modulates: clear keeps, opaque copies.
    if (a == 0) return;
    if (a == 255) {
      dst = src & kRgb;
      return;
    }
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t sc = (src >> shift) & 255, dc = (dst >> shift) & 255;
      out |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
  } else {
    const std::uint32_t ma = a * p.alpha / 255;
    if (ma == 0) return;
    const std::uint32_t t = PlainTint(src, p);
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t sc = (t >> shift) & 255, dc = (dst >> shift) & 255;
      out |= (sc * ma / 255 + dc * (255 - ma) / 255) << shift;
    }
  }
  dst = out;
}

// ---- Geometry ----

// The cosine and sine of the turn; quarter turns exactly, so that no rounding
// shifts a pixel.
void Turn(double degrees, double& c, double& s) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  if (a == 0.0 || a == 360.0) {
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
// canvas, or the numbers are not finite.
bool MapArea(const Canvas& canvas, double w, double h, double x, double y, double px, double py, double degrees,
             Mapping& m) {
  if (!CanvasUsable(canvas) || !(w > 0) || !(h > 0)) return false;
  for (double v : {x, y, px, py, degrees}) {
    if (!std::isfinite(v)) return false;
  }
  const double sx = x + px, sy = y + py;  // the pivot on the canvas
  if (!(std::fabs(sx) < kFar && std::fabs(sy) < kFar && std::fabs(px) < kFar && std::fabs(py) < kFar)) return false;
  w = std::min(w, kFar), h = std::min(h, kFar);
  double c = 1, s = 0;
  Turn(degrees, c, s);
  const double ax = std::floor(sx), ay = std::floor(sy), fx = sx - ax, fy = sy - ay;
  double min_x = HUGE_VAL, max_x = -HUGE_VAL, min_y = HUGE_VAL, max_y = -HUGE_VAL;
  for (auto [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) {
    const double dx = cx - px, dy = cy - py;
    const double qx = fx + dx * c - dy * s, qy = fy + dx * s + dy * c;
    min_x = std::min(min_x, qx), max_x = std::max(max_x, qx);
    min_y = std::min(min_y, qy), max_y = std::max(max_y, qy);
  }
  m.ax = static_cast<std::int64_t>(ax);
  m.ay = static_cast<std::int64_t>(ay);
  m.rdi0 = static_cast<std::int64_t>(std::floor(min_x - 0.5)) - 1;
  m.rdi1 = static_cast<std::int64_t>(std::ceil(max_x - 0.5)) + 2;
  m.rdj0 = static_cast<std::int64_t>(std::floor(min_y - 0.5)) - 1;
  m.rdj1 = static_cast<std::int64_t>(std::ceil(max_y - 0.5)) + 2;
  m.i0 = static_cast<int>(std::clamp<std::int64_t>(m.ax + m.rdi0, 0, canvas.width));
  m.i1 = static_cast<int>(std::clamp<std::int64_t>(m.ax + m.rdi1, 0, canvas.width));
  m.j0 = static_cast<int>(std::clamp<std::int64_t>(m.ay + m.rdj0, 0, canvas.height));
  m.j1 = static_cast<int>(std::clamp<std::int64_t>(m.ay + m.rdj1, 0, canvas.height));
  if (m.i0 >= m.i1 || m.j0 >= m.j1) return false;

  // The inverse turn of the centre of pixel (ax, ay).
  const double ox = 0.5 - fx, oy = 0.5 - fy;
  m.key.u0 = std::llround((px + c * ox + s * oy) * kOne);
  m.key.v0 = std::llround((py - s * ox + c * oy) * kOne);
  m.key.du_di = std::llround(c * kOne);
  m.key.du_dj = std::llround(s * kOne);
  m.dv_di = -m.key.du_dj;
  m.dv_dj = m.key.du_di;
  m.u_end = std::llround(w * kOne);
  m.v_end = std::llround(h * kOne);
  return true;
}

// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The whole numbers k with 0 <= base + k step < end, narrowed into [lo, hi).
void Narrow(std::int64_t base, std::int64_t step, std::int64_t end, std::int64_t& lo, std::int64_t& hi) {
  if (step == 0) {
    if (base < 0 || base >= end) hi = lo;
    return;
  }
  if (step > 0) {
    lo = std::max(lo, CeilDiv(-base, step));
    hi = std::min(hi, FloorDiv(end - 1 - base, step) + 1);
  } else {
    lo = std::max(lo, FloorDiv(base - end, -step) + 1);
    hi = std::min(hi, FloorDiv(base, -step) + 1);
  }
}

// Row dj's covered pixels, relative to the pivot pixel, within [lo, hi).
void CoveredSpan(const Mapping& m, std::int64_t dj, std::int64_t& lo, std::int64_t& hi) {
  Narrow(m.key.u0 + dj * m.key.du_dj, m.key.du_di, m.u_end, lo, hi);
  Narrow(m.key.v0 + dj * m.dv_dj, m.dv_di, m.v_end, lo, hi);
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
  const std::uint32_t* row0 = &p.upright.argb[static_cast<std::size_t>(y0) * p.width];
  const std::uint32_t* row1 = &p.upright.argb[static_cast<std::size_t>(y1) * p.width];
  const std::uint32_t p00 = row0[x0], p10 = row0[x1], p01 = row1[x0], p11 = row1[x1];
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const std::uint32_t top = ((p00 >> shift) & 255) * (256 - fx) + ((p10 >> shift) & 255) * fx;
    const std::uint32_t bottom = ((p01 >> shift) & 255) * (256 - fx) + ((p11 >> shift) & 255) * fx;
    out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
  }
  return out;
}

void DrawPlain(const Canvas& canvas, const Picture::Data& p, const Mapping& m, const Paint& paint) {
  for (int j = m.j0; j < m.j1; ++j) {
    std::uint32_t* row = Row(canvas, j);
    for (int i = m.i0; i < m.i1; ++i) {
      const std::int64_t di = i - m.ax, dj = j - m.ay;
      const std::int64_t u = m.key.u0 + di * m.key.du_di + dj * m.key.du_dj;
      const std::int64_t v = m.key.v0 + di * m.dv_di + dj * m.dv_dj;
      if (u < 0 || u >= m.u_end || v < 0 || v >= m.v_end) continue;
      const std::uint32_t src =
          p.filtered ? SampleLinear(p, u, v) : p.upright.argb[static_cast<std::size_t>(v >> 16) * p.width + (u >> 16)];
      PlainShade(row[i], src, paint);
    }
  }
}

// ---- The fast paths ----

const Kernels& KernelsOf(detail::Path path) {
  switch (path) {
    case detail::Path::kAvx2:
      if (const Kernels* k = detail::Avx2Kernels()) return *k;
      break;
    case detail::Path::kSse2:
      if (const Kernels* k = detail::Sse2Kernels()) return *k;
      break;
    default: break;
  }
  return detail::ScalarKernels();
}

// Samples n pixels of a covered span, starting at (u, v).
void SampleSpan(const Picture::Data& p, const Kernels& k, std::int64_t u, std::int64_t v, const Mapping& m, int n,
                std::uint32_t* out) {
  if (!p.filtered) {
    k.sample(p.upright.argb.data(), p.width, u, v, m.key.du_di, m.dv_di, n, out);
    return;
  }
  for (int t = 0; t < n; ++t, u += m.key.du_di, v += m.dv_di) out[t] = SampleLinear(p, u, v);
}

// A sprite's pixels onto the canvas with its top-left at canvas (x, y), run by
// run, within canvas columns [i0, i1) and rows [j0, j1); `all`: every pixel,
// clear or not (solid drawing of a whole picture).
void DrawSprite(const Canvas& canvas, const Sprite& s, std::int64_t x, std::int64_t y, int i0, int i1, int j0, int j1,
                bool all, const Shading& sh, const Kernels& k) {
  const std::int64_t top = std::max<std::int64_t>(j0, y), bottom = std::min<std::int64_t>(j1, y + s.height);
  const std::int64_t left = std::max<std::int64_t>(i0, x), right = std::min<std::int64_t>(i1, x + s.width);
  if (left >= right) return;
  const int lo = static_cast<int>(left - x), hi = static_cast<int>(right - x);
  const Run whole{0, s.width, false};
  for (std::int64_t j = top; j < bottom; ++j) {
    const std::int64_t r = j - y;
    const std::uint32_t* src = &s.argb[static_cast<std::size_t>(r) * s.width + lo];
    std::uint32_t* dst = Row(canvas, j) + left;
    if (all) {
      k.shade_runs(dst, src, &whole, 1, lo, hi, sh);
    } else if (const int first = s.row_runs[r], count = s.row_runs[r + 1] - first; count > 0) {
      k.shade_runs(dst, src, &s.runs[first], count, lo, hi, sh);
    }
  }
}

// n pixels from `src` onto `dst`.
void ShadeSpan(std::uint32_t* dst, const std::uint32_t* src, int n, bool opaque, const Shading& sh, const Kernels& k) {
  const Run run{0, n, opaque};
  k.shade_runs(dst, src, &run, 1, 0, n, sh);
}

// Samples a turned picture once, over its whole box, as a sprite.
void BuildTurned(const Picture::Data& p, const Mapping& m, const Kernels& k) {
  Sprite& s = p.turned;
  s.width = static_cast<int>(m.rdi1 - m.rdi0);
  s.height = static_cast<int>(m.rdj1 - m.rdj0);
  s.argb.assign(static_cast<std::size_t>(s.width) * s.height, 0);
  for (std::int64_t dj = m.rdj0; dj < m.rdj1; ++dj) {
    std::int64_t lo = m.rdi0, hi = m.rdi1;
    CoveredSpan(m, dj, lo, hi);
    if (lo >= hi) continue;
    std::uint32_t* out = &s.argb[static_cast<std::size_t>(dj - m.rdj0) * s.width + (lo - m.rdi0)];
    SampleSpan(p, k, m.key.u0 + lo * m.key.du_di + dj * m.key.du_dj, m.key.v0 + lo * m.dv_di + dj * m.dv_dj, m,
               static_cast<int>(hi - lo), out);
  }
  FindRuns(s);
  p.turned_key = m.key;
  p.turned_di = m.rdi0;
  p.turned_dj = m.rdj0;
  p.has_turned = true;
}

// Turned forms larger than this are drawn straight each time.
constexpr std::int64_t kMaxTurnedPixels = 1 << 20;

// Samples and shades span by span, straight onto the canvas.
void DrawTurnedDirect(const Canvas& canvas, const Picture::Data& p, const Mapping& m, const Shading& sh,
                      const Kernels& k) {
  constexpr int kChunk = 256;
  std::uint32_t line[kChunk];
  for (int j = m.j0; j < m.j1; ++j) {
    const std::int64_t dj = j - m.ay;
    std::int64_t lo = m.i0 - m.ax, hi = m.i1 - m.ax;
    CoveredSpan(m, dj, lo, hi);
    std::uint32_t* row = Row(canvas, j);
    for (std::int64_t di = lo; di < hi; di += kChunk) {
      const int n = static_cast<int>(std::min<std::int64_t>(kChunk, hi - di));
      SampleSpan(p, k, m.key.u0 + di * m.key.du_di + dj * m.key.du_dj, m.key.v0 + di * m.dv_di + dj * m.dv_dj, m, n,
                 line);
      ShadeSpan(row + (m.ax + di), line, n, false, sh, k);
    }
  }
}

void DrawFast(const Canvas& canvas, const Picture::Data& p, const Mapping& m, const Shading& sh, const Kernels& k) {
  const TurnKey& key = m.key;
  const bool solid = sh.mode == Mode::kSolid;
  // Upright, every sample on a pixel centre: the picture itself, moved by whole pixels.
  if (key.du_di == 65536 && key.du_dj == 0 && (key.u0 & 0xFFFF) == 0x8000 && (key.v0 & 0xFFFF) == 0x8000) {
    DrawSprite(canvas, p.upright, m.ax - (key.u0 >> 16), m.ay - (key.v0 >> 16), m.i0, m.i1, m.j0, m.j1, solid, sh, k);
    return;
  }
  // Solid drawing shows clear pixels too, which a turned sprite cannot tell
  // from the corners around the picture.
  if (!solid && (m.rdi1 - m.rdi0) * (m.rdj1 - m.rdj0) <= kMaxTurnedPixels) {
    const bool again = p.has_last_key && p.last_key == key;
    p.last_key = key;
    p.has_last_key = true;
    if (again && !(p.has_turned && p.turned_key == key)) BuildTurned(p, m, k);
    if (p.has_turned && p.turned_key == key) {
      DrawSprite(canvas, p.turned, m.ax + p.turned_di, m.ay + p.turned_dj, m.i0, m.i1, m.j0, m.j1, false, sh, k);
      return;
    }
  }
  DrawTurnedDirect(canvas, p, m, sh, k);
}

// n canvas pixels under the paint colour.
void FillSpan(std::uint32_t* dst, std::int64_t n, const Shading& sh, const Kernels& k) {
  static const std::vector<std::uint32_t> white(256, 0xFFFFFFFFu);
  for (std::int64_t done = 0; done < n; done += 256) {
    ShadeSpan(dst + done, white.data(), static_cast<int>(std::min<std::int64_t>(256, n - done)), true, sh, k);
  }
}

// The first pixel whose centre lies at or after `edge`, within [0, limit].
int FirstCentreFrom(double edge, int limit) {
  return static_cast<int>(std::clamp(std::ceil(edge - 0.5), 0.0, static_cast<double>(limit)));
}

}  // namespace

void Clear(const Canvas& canvas, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (!CanvasUsable(canvas)) return;
  const std::uint32_t colour = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  const std::size_t bytes = static_cast<std::size_t>(canvas.width) * sizeof(std::uint32_t);
  // Grey (black, most of all) is one byte over and over; otherwise the first
  // row is copied down.
  if (red == green && green == blue) {
    for (int j = 0; j < canvas.height; ++j) std::memset(Row(canvas, j), red, bytes);
    return;
  }
  std::fill_n(Row(canvas, 0), canvas.width, colour);
  for (int j = 1; j < canvas.height; ++j) std::memcpy(Row(canvas, j), Row(canvas, 0), bytes);
}

void DrawPicture(const Canvas& canvas, const Picture& picture, float x, float y, float pivot_x, float pivot_y,
                 float degrees, const Paint& paint) {
  const Picture::Data& p = picture.data();
  if (p.width <= 0 || p.height <= 0 || DrawsNothing(paint)) return;
  Mapping m;
  if (!MapArea(canvas, p.width, p.height, x, y, pivot_x, pivot_y, degrees, m)) return;
  const detail::Path path = detail::CurrentPath();
  if (path == detail::Path::kPlain) {
    DrawPlain(canvas, p, m, paint);
  } else {
    DrawFast(canvas, p, m, ShadingOf(paint), KernelsOf(path));
  }
}

void FillRect(const Canvas& canvas, float x, float y, float width, float height, float degrees, const Paint& paint) {
  if (DrawsNothing(paint) || !CanvasUsable(canvas) || !std::isfinite(degrees)) return;
  const detail::Path path = detail::CurrentPath();
  const bool plain = path == detail::Path::kPlain;
  const Shading sh = ShadingOf(paint);
  const Kernels& k = KernelsOf(path);
  // A negative extent reaches back from the corner.
  const double left = std::min(0.0, static_cast<double>(width)), top = std::min(0.0, static_cast<double>(height));
  const double w = std::fabs(static_cast<double>(width)), h = std::fabs(static_cast<double>(height));
  double c = 1, s = 0;
  Turn(degrees, c, s);
  if (c == 1 && s == 0) {
    // Upright: the pixels whose centres lie inside, worked out exactly.
    if (!std::isfinite(static_cast<double>(x) + y + w + h)) return;
    const int i0 = FirstCentreFrom(x + left, canvas.width), i1 = FirstCentreFrom(x + left + w, canvas.width);
    const int j0 = FirstCentreFrom(y + top, canvas.height), j1 = FirstCentreFrom(y + top + h, canvas.height);
    for (int j = j0; j < j1 && i0 < i1; ++j) {
      std::uint32_t* row = Row(canvas, j);
      if (plain) {
        for (int i = i0; i < i1; ++i) PlainShade(row[i], 0xFFFFFFFFu, paint);
      } else {
        FillSpan(row + i0, i1 - i0, sh, k);
      }
    }
    return;
  }
  Mapping m;
  if (!MapArea(canvas, w, h, x + left, y + top, -left, -top, degrees, m)) return;
  for (int j = m.j0; j < m.j1; ++j) {
    std::uint32_t* row = Row(canvas, j);
    const std::int64_t dj = j - m.ay;
    if (plain) {
      for (int i = m.i0; i < m.i1; ++i) {
        const std::int64_t di = i - m.ax;
        const std::int64_t u = m.key.u0 + di * m.key.du_di + dj * m.key.du_dj;
        const std::int64_t v = m.key.v0 + di * m.dv_di + dj * m.dv_dj;
        if (u >= 0 && u < m.u_end && v >= 0 && v < m.v_end) PlainShade(row[i], 0xFFFFFFFFu, paint);
      }
      continue;
    }
    std::int64_t lo = m.i0 - m.ax, hi = m.i1 - m.ax;
    CoveredSpan(m, dj, lo, hi);
    if (lo < hi) FillSpan(row + m.ax + lo, hi - lo, sh, k);
  }
}

}  // namespace platform::raster
