// kittycard-art: draws the card's fourteen pictures into the directory given
// on the command line. Same bytes on every run: no clock, no randomness, no
// text chunks. The bubble's lettering is set in the card's own caption font.
//
// Shapes are signed-distance functions (negative inside). A pixel far from
// every edge is fully in or out; a pixel near an edge is sampled 16 x 16 times,
// which gives the smoothed edges. Colours are composed with premultiplied
// alpha and written unpremultiplied.

#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef KITTYCARD_FONT
#define KITTYCARD_FONT "fonts/WELTRON2.TTF"
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFar = 1e9;

struct Vec {
  double x = 0, y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }

struct Box {
  double x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
  void Add(Vec p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  Box Grown(double k) const { return {x0 - k, y0 - k, x1 + k, y1 + k}; }
};

Box Union(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
Box Intersection(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A region: its signed distance (exact, or an underestimate of the magnitude,
// which keeps the edge test below safe) and a box that holds its inside.
struct Shape {
  std::function<double(Vec)> sd;
  Box box;
};

// ---------------------------------------------------------------- shapes

double SegmentDistance(Vec p, Vec a, Vec b) {
  Vec ab = b - a, ap = p - a;
  double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
  Vec d = ap - ab * t;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Closed contours filled by the non-zero rule, or open polylines (distance only).
struct Outline {
  std::vector<std::vector<Vec>> contours;
  bool closed = true;

  double Sd(Vec p) const {
    double best = kFar;
    int winding = 0;
    for (const auto& c : contours) {
      std::size_t n = c.size();
      std::size_t segments = closed ? n : n - 1;
      for (std::size_t i = 0; i < segments; ++i) {
        Vec a = c[i], b = c[(i + 1) % n];
        best = std::min(best, SegmentDistance(p, a, b));
        if (closed) {
          if (a.y <= p.y) {
            if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
          } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
            --winding;
          }
        }
      }
    }
    return winding != 0 ? -best : best;
  }
};

Shape FromOutline(Outline o) {
  Box box;
  for (const auto& c : o.contours)
    for (Vec p : c) box.Add(p);
  auto shared = std::make_shared<Outline>(std::move(o));
  return {[shared](Vec p) { return shared->Sd(p); }, box};
}

Shape Polygon(std::vector<Vec> points) {
  Outline o;
  o.contours.push_back(std::move(points));
  return FromOutline(std::move(o));
}

// An open polyline: only its distance; thicken it with Offset.
Shape Polyline(std::vector<Vec> points) {
  Outline o;
  o.closed = false;
  o.contours.push_back(std::move(points));
  return FromOutline(std::move(o));
}

Shape Circle(Vec c, double r) {
  return {[c, r](Vec p) { return std::hypot(p.x - c.x, p.y - c.y) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(Vec c, double rx, double ry, double turn_degrees = 0) {
  std::vector<Vec> points;
  double t = turn_degrees * kPi / 180;
  for (int i = 0; i < 144; ++i) {
    double a = 2 * kPi * i / 144;
    double x = rx * std::cos(a), y = ry * std::sin(a);
    points.push_back({c.x + x * std::cos(t) - y * std::sin(t), c.y + x * std::sin(t) + y * std::cos(t)});
  }
  return Polygon(std::move(points));
}

// The half plane below y (y grows downward), to cut a shape flat.
Shape Above(double y) {
  return {[y](Vec p) { return p.y - y; }, {-kFar, -kFar, kFar, y}};
}

Shape Unite(const Shape& a, const Shape& b) {
  return {[a, b](Vec p) { return std::min(a.sd(p), b.sd(p)); }, Union(a.box, b.box)};
}
Shape Unite(std::vector<Shape> shapes) {
  Shape s = shapes[0];
  for (std::size_t i = 1; i < shapes.size(); ++i) s = Unite(s, shapes[i]);
  return s;
}
Shape Intersect(const Shape& a, const Shape& b) {
  return {[a, b](Vec p) { return std::max(a.sd(p), b.sd(p)); }, Intersection(a.box, b.box)};
}
// Grown by k (shrunk when k is negative); convex corners come out rounded.
Shape Offset(const Shape& a, double k) {
  return {[a, k](Vec p) { return a.sd(p) - k; }, a.box.Grown(std::max(k, 0.0))};
}
Shape Translate(const Shape& a, Vec d) {
  return {[a, d](Vec p) { return a.sd(p - d); }, {a.box.x0 + d.x, a.box.y0 + d.y, a.box.x1 + d.x, a.box.y1 + d.y}};
}

// Points along curves, a fixed number per curve so that the output is stable.
void Quad(std::vector<Vec>& out, Vec p0, Vec p1, Vec p2, int steps = 24) {
  for (int i = 1; i <= steps; ++i) {
    double t = double(i) / steps, u = 1 - t;
    out.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
  }
}
void Cubic(std::vector<Vec>& out, Vec p0, Vec p1, Vec p2, Vec p3, int steps = 32) {
  for (int i = 1; i <= steps; ++i) {
    double t = double(i) / steps, u = 1 - t;
    out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
  }
}
std::vector<Vec> CubicPath(Vec p0, Vec p1, Vec p2, Vec p3) {
  std::vector<Vec> v{p0};
  Cubic(v, p0, p1, p2, p3);
  return v;
}

// An arc of a circle from angle a0 to a1 (degrees, clockwise on screen).
std::vector<Vec> Arc(Vec c, double r, double a0, double a1, int steps = 24) {
  std::vector<Vec> v;
  for (int i = 0; i <= steps; ++i) {
    double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}

// ---------------------------------------------------------------- canvas

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

struct Canvas {
  int w, h;
  std::vector<double> px;  // premultiplied r, g, b (0..255) and alpha (0..1)

  Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 4, 0.0) {}
  double* At(int x, int y) { return &px[(std::size_t(y) * w + x) * 4]; }
};

constexpr int kSamples = 16;

// Fraction of the pixel (x, y) inside the shape.
double Coverage(const Shape& s, int x, int y) {
  double d = s.sd({x + 0.5, y + 0.5});
  if (d >= 0.75) return 0;
  if (d <= -0.75) return 1;
  int inside = 0;
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i)
      if (s.sd({x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples}) < 0) ++inside;
  return double(inside) / (kSamples * kSamples);
}

enum class Mode {
  Over,  // paint over what is there
  Atop,  // paint only where something is, keeping its alpha
};

void Paint(Canvas& c, const Shape& s, Colour col, Mode mode = Mode::Over) {
  int x0 = std::max(0, int(std::floor(s.box.x0 - 1))), y0 = std::max(0, int(std::floor(s.box.y0 - 1)));
  int x1 = std::min(c.w - 1, int(std::ceil(s.box.x1 + 1))), y1 = std::min(c.h - 1, int(std::ceil(s.box.y1 + 1)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double cov = Coverage(s, x, y);
      if (cov <= 0) continue;
      double* p = c.At(x, y);
      double a = col.a * cov;
      if (mode == Mode::Over) {
        p[0] = col.r * a + p[0] * (1 - a);
        p[1] = col.g * a + p[1] * (1 - a);
        p[2] = col.b * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
      } else {
        double da = p[3];
        p[0] = col.r * a * da + p[0] * (1 - a);
        p[1] = col.g * a * da + p[1] * (1 - a);
        p[2] = col.b * a * da + p[2] * (1 - a);
      }
    }
  }
}

// Every pixel whose centre lies outside the shape becomes transparent, every
// other one opaque: for the pictures that must have hard edges.
void HardenAlpha(Canvas& c, const Shape& silhouette) {
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      double* p = c.At(x, y);
      if (silhouette.sd({x + 0.5, y + 0.5}) < 0 && p[3] > 0) {
        for (int k = 0; k < 3; ++k) p[k] /= p[3];
        p[3] = 1;
      } else {
        p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
  }
}

std::vector<png_byte> ToRgba(Canvas& c) {
  std::vector<png_byte> out(std::size_t(c.w) * c.h * 4);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const double* p = c.At(x, y);
      png_byte* o = &out[(std::size_t(y) * c.w + x) * 4];
      int a = int(std::lround(std::clamp(p[3], 0.0, 1.0) * 255));
      o[3] = png_byte(a);
      for (int k = 0; k < 3; ++k) o[k] = a == 0 ? 0 : png_byte(std::lround(std::clamp(p[k] / p[3], 0.0, 255.0)));
    }
  }
  return out;
}

// 8-bit RGBA, no interlacing, one IDAT, with pHYs, gAMA and cHRM.
void WritePng(const std::string& path, Canvas& c) {
  std::vector<png_byte> rgba = ToRgba(c);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  // Large enough for the whole compressed stream, so it goes in one IDAT.
  png_set_compression_buffer_size(png, 1 << 22);
  png_set_IHDR(png, info, png_uint_32(c.w), png_uint_32(c.h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
  png_set_gAMA_fixed(png, info, 45454);
  png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
  png_write_info(png, info);
  for (int y = 0; y < c.h; ++y) png_write_row(png, &rgba[std::size_t(y) * c.w * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------- colours

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kStarYellow{255, 204, 0};

// ---------------------------------------------------------------- background

// A lollipop swirl: two broad bands, the darker and the lighter pink-purple,
// winding out from the middle of the screen. Every pixel is sampled 16 x 16.
Canvas Background() {
  Canvas c(640, 480);
  constexpr Colour dark{214, 110, 215}, light{249, 135, 250};
  const Vec centre{320, 240};
  const double pitch = 96;  // how far a band moves out in one turn
  auto is_light = [&](Vec p) {
    double dx = p.x - centre.x, dy = p.y - centre.y;
    double turn = std::atan2(dy, dx) / (2 * kPi);
    double phase = std::hypot(dx, dy) / pitch - turn;
    return phase - std::floor(phase) < 0.5;
  };
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      int lit = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          if (is_light({x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples})) ++lit;
      double k = double(lit) / (kSamples * kSamples);
      double* p = c.At(x, y);
      p[0] = light.r * k + dark.r * (1 - k);
      p[1] = light.g * k + dark.g * (1 - k);
      p[2] = light.b * k + dark.b * (1 - k);
      p[3] = 1;
    }
  }
  return c;
}

// ---------------------------------------------------------------- frame

// Letter-box bands, the same in every column.
Canvas Frame() {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) {
    Colour col{0, 0, 0, 0};
    if (y < 90 || y >= 390)
      col = {143, 39, 143, 1};
    else if (y < 100 || y >= 380)
      col = {189, 74, 189, 1};
    else if (y == 100 || y == 379)
      col = {189, 74, 189, 1.0 / 255};
    for (int x = 0; x < 640; ++x) {
      double* p = c.At(x, y);
      p[0] = col.r * col.a;
      p[1] = col.g * col.a;
      p[2] = col.b * col.a;
      p[3] = col.a;
    }
  }
  return c;
}

// ---------------------------------------------------------------- star

// Where the whole star's top-left corner lies in the cut-off 640 x 480 picture.
constexpr Vec kStarCorner{331, 209};

// The star in the coordinates of the cut-off picture: centre, radii of the
// points (squashed a little to fit 500 x 450 whole) and the inner corners.
Shape StarOutline() {
  const Vec centre{563, 447};
  const double rx = 250.3, ry = 245, inner = 0.53, round = 10;
  std::vector<Vec> points;
  for (int i = 0; i < 10; ++i) {
    double a = (-90 + 36 * i) * kPi / 180;
    double r = (i % 2 == 0) ? 1.0 : inner;
    // Shrink the points by the rounding, which the offset gives back.
    double sx = (i % 2 == 0) ? rx - round * 1.7 : rx * r;
    double sy = (i % 2 == 0) ? ry - round * 1.7 : ry * r;
    points.push_back({centre.x + sx * std::cos(a), centre.y + sy * std::sin(a)});
  }
  return Offset(Polygon(points), round);
}

// Draws the star with its face; `shift` moves it from the cut-off picture's
// coordinates to the target picture's.
void DrawStar(Canvas& c, Vec shift) {
  Shape outline = Translate(StarOutline(), shift);
  Paint(c, outline, kWhite);
  Paint(c, Offset(outline, -5), kStarYellow);
  // Rosy cheeks, clear of the strip that the eyelid covers.
  Colour blush{250, 80, 170, 0.6};
  Paint(c, Translate(Ellipse({508, 436}, 12, 7), shift), blush);
  Paint(c, Translate(Ellipse({614, 436}, 12, 7), shift), blush);
  // Tall black eyes with a glint, each inside its eyelid box.
  for (Vec eye : {Vec{542, 393.5}, Vec{580, 394.5}}) {
    Paint(c, Translate(Ellipse(eye, 10.6, 27.1), shift), kBlack);
    Paint(c, Translate(Ellipse({eye.x - 3.5, eye.y - 13}, 3.6, 6.5), shift), kWhite);
    Paint(c, Translate(Circle({eye.x + 4, eye.y + 4}, 1.8), shift), kWhite);
  }
}

Canvas StarCut() {
  Canvas c(640, 480);
  DrawStar(c, {0, 0});
  return c;
}

Canvas StarWhole() {
  Canvas c(500, 450);
  DrawStar(c, {-kStarCorner.x, -kStarCorner.y});
  return c;
}

// ---------------------------------------------------------------- cats

// A seated cat seen from the side, facing right, its tail curled up along its
// left, in the 64 x 54 picture. Parts are drawn back to front, each outlined.
struct Cat {
  Shape tail, body, head, silhouette;

  Cat() {
    tail = Offset(Polyline([] {
                    std::vector<Vec> v = CubicPath({22, 51}, {-3.5, 55}, {-3.5, 26}, {4, 15});
                    Quad(v, {4, 15}, {7.5, 9.5}, {12, 13.5});
                    return v;
                  }()),
                  3.3);
    Shape haunch = Ellipse({27.5, 41.2}, 13.8, 12.8);
    Shape chest = Ellipse({41, 33}, 10.5, 16, -12);
    Shape base = Polygon({{16.5, 46}, {52, 46}, {54, 54}, {14.5, 54}});
    body = Intersect(Unite({haunch, chest, base, Ellipse({50, 50.5}, 8.5, 4.5)}), Above(54));
    Shape skull = Circle({45, 17.5}, 12);
    Shape muzzle = Ellipse({55.6, 21.5}, 8.5, 6.3);
    Shape ear_back = Offset(Polygon({{34.5, 13}, {38.5, 2.2}, {43, 8}}), 1.6);
    Shape ear_front = Offset(Polygon({{44, 6.5}, {51.5, 1.1}, {54.5, 10.5}}), 1.6);
    head = Unite({skull, muzzle, ear_back, ear_front});
    silhouette = Unite({tail, body, head});
  }
};

struct CatStyle {
  Colour fill;
  bool hard;
};

Canvas DrawCat(const CatStyle& style) {
  Cat cat;
  Canvas c(64, 54);
  const double line = 1.7;
  const Colour fill = style.fill;
  Colour light{fill.r + (255 - fill.r) * 0.45, fill.g + (255 - fill.g) * 0.45, fill.b + (255 - fill.b) * 0.45};
  Colour pink{240, 140, 160};

  for (const Shape* part : {&cat.tail, &cat.body, &cat.head}) {
    Paint(c, *part, kBlack);
    Paint(c, Offset(*part, -line), fill);
  }
  // The pale chest.
  Paint(c, Intersect(Ellipse({47, 37}, 5, 10, -10), Offset(cat.body, -line)), light, Mode::Atop);
  // A glint of light on the head and the back.
  Colour glint = style.hard ? Colour{255, 236, 150} : light;
  Paint(c, Offset(Polyline(Arc({45, 17.5}, 8.3, 200, 245, 8)), 0.8), glint, Mode::Atop);
  Paint(c, Offset(Polyline(Arc({27.5, 41.2}, 9.5, 215, 262, 8)), 0.8), glint, Mode::Atop);
  // Front leg and the line of the haunch.
  Paint(c, Offset(Polyline(CubicPath({38.5, 36}, {41, 42}, {40.5, 48}, {40.5, 53})), 0.75), kBlack, Mode::Atop);
  Paint(c, Offset(Polyline(CubicPath({14, 44}, {15, 33}, {28, 28}, {33, 38})), 0.7), kBlack, Mode::Atop);
  Paint(c, Offset(Polyline({{47.5, 50.5}, {47.5, 53}}), 0.6), kBlack, Mode::Atop);
  Paint(c, Offset(Polyline({{51.5, 50.5}, {51.5, 53}}), 0.6), kBlack, Mode::Atop);
  // Face: pink inner ear, a closed happy eye, a rosy cheek, nose and smile.
  Paint(c, Polygon({{46.5, 7.5}, {51, 3.5}, {52.5, 9.5}}), pink, Mode::Atop);
  Paint(c, Offset(Polyline(Arc({50, 17.5}, 3.2, 200, 340)), 0.8), kBlack, Mode::Atop);
  Paint(c, Ellipse({49.5, 22.8}, 2.8, 1.7), Colour{pink.r, pink.g, pink.b, 0.8}, Mode::Atop);
  Paint(c, Offset(Polygon({{60.8, 17.8}, {64.5, 17.8}, {63, 20.3}}), 0.6), pink, Mode::Atop);
  Paint(c, Offset(Polyline(Arc({59.2, 22.2}, 2.4, 20, 160)), 0.55), kBlack, Mode::Atop);

  if (style.hard) HardenAlpha(c, cat.silhouette);
  return c;
}

// ---------------------------------------------------------------- sparkles

Canvas PixelArt(const std::vector<std::string>& rows) {
  Canvas c(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      Colour col;
      switch (rows[y][x]) {
        case 'k': col = kBlack; break;
        case 'w': col = kWhite; break;
        case 'y': col = {255, 230, 40}; break;
        default: continue;
      }
      double* p = c.At(x, y);
      p[0] = col.r, p[1] = col.g, p[2] = col.b, p[3] = 1;
    }
  }
  return c;
}

const std::vector<std::string> kFlicks[4] = {
    {
        "...........",
        "...........",
        ".....k.....",
        ".....k.....",
        "...........",
        "..kk...kk..",
        "...........",
        ".....k.....",
        ".....k.....",
        "...........",
        "...........",
    },
    {
        "...........",
        ".....k.....",
        ".....k.....",
        ".....k.....",
        ".....y.....",
        ".kkkywykkk.",
        ".....y.....",
        ".....k.....",
        ".....k.....",
        ".....k.....",
        "...........",
    },
    {
        ".....k.....",
        ".....k.....",
        ".k...k...k.",
        "..k.kyk.k..",
        "...kywyk...",
        "kkkywwwykkk",
        "...kywyk...",
        "..k.kyk.k..",
        ".k...k...k.",
        ".....k.....",
        ".....k.....",
    },
    {
        "k....k....k",
        ".k...k...k.",
        "..k.kyk.k..",
        "...kywyk...",
        "..kywwwyk..",
        "kkywwwwwykk",
        "..kywwwyk..",
        "...kywyk...",
        "..k.kyk.k..",
        ".k...k...k.",
        "k....k....k",
    },
};

// ---------------------------------------------------------------- bubble

// FreeType's 26.6 fixed point to pixels.
double Px(FT_Pos v) { return static_cast<double>(v) / 64.0; }

// Glyph outlines from FreeType, flattened into our own outlines.
class Lettering {
 public:
  Lettering(const char* path, double pixels_per_em) {
    if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(lib_, path, 0, &face_) != 0) throw std::runtime_error(std::string("cannot load font ") + path);
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(pixels_per_em * 64)), 72, 72);
  }
  ~Lettering() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  Lettering(const Lettering&) = delete;
  Lettering& operator=(const Lettering&) = delete;

  // Width of a line of Latin-1 text, in pixels.
  double Width(const std::u32string& text) {
    double w = 0;
    for (char32_t ch : text) w += Load(ch).advance;
    return w;
  }
  double Ascender() const { return Px(face_->size->metrics.ascender); }

  // One shape per glyph with an outline, the baseline's left end at `origin`.
  std::vector<Shape> Shapes(const std::u32string& text, Vec origin) {
    std::vector<Shape> shapes;
    Vec pen = origin;
    for (char32_t ch : text) {
      Glyph g = Load(ch);
      if (!g.outline.contours.empty()) {
        Outline o = g.outline;
        for (auto& contour : o.contours)
          for (Vec& p : contour) p = p + pen;
        shapes.push_back(FromOutline(std::move(o)));
      }
      pen.x += g.advance;
    }
    return shapes;
  }

 private:
  struct Glyph {
    Outline outline;
    double advance = 0;
  };

  Glyph Load(char32_t ch) {
    FT_UInt index = FT_Get_Char_Index(face_, ch);
    if (index == 0) throw std::runtime_error("the lettering font has no glyph for a character");
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
      throw std::runtime_error("cannot load a glyph");
    Glyph g;
    g.advance = Px(face_->glyph->advance.x);
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
      auto* o = static_cast<Outline*>(user);
      o->contours.push_back({{Px(to->x), -Px(to->y)}});
      return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
      static_cast<Outline*>(user)->contours.back().push_back({Px(to->x), -Px(to->y)});
      return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
      auto& c = static_cast<Outline*>(user)->contours.back();
      Quad(c, c.back(), {Px(control->x), -Px(control->y)}, {Px(to->x), -Px(to->y)}, 8);
      return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
      auto& c = static_cast<Outline*>(user)->contours.back();
      Cubic(c, c.back(), {Px(c1->x), -Px(c1->y)}, {Px(c2->x), -Px(c2->y)}, {Px(to->x), -Px(to->y)}, 12);
      return 0;
    };
    if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &g.outline) != 0)
      throw std::runtime_error("cannot read a glyph outline");
    return g;
  }

  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

Canvas Bubble(const char* font_path) {
  Canvas c(640, 480);
  // Body within columns 232..506 and rows 158..295; the tail leaves it between
  // columns 349 and 418 and ends in a point near (409, 331).
  Shape body = Offset(Polygon({{254.2, 180.2}, {484.8, 180.2}, {484.8, 273.8}, {254.2, 273.8}}), 22);
  std::vector<Vec> tail{{349.4, 285}, {349.4, 296.2}};
  Quad(tail, {349.4, 296.2}, {396, 303}, {409.3, 330.6});
  Quad(tail, {409.3, 330.6}, {416, 314}, {417.6, 296.2});
  tail.push_back({417.6, 285});
  Shape bubble = Unite(body, Polygon(tail));
  Paint(c, bubble, kBlack);
  Paint(c, Offset(bubble, -3.2), kWhite);

  const std::u32string lines[2] = {U"Des chatons", U"en or massif !"};
  Lettering font(font_path, 37);
  const double line_gap = 46;
  const double first_baseline = 226.5 - line_gap / 2 + 14;
  for (int i = 0; i < 2; ++i) {
    double width = font.Width(lines[i]);
    Vec origin{369.5 - width / 2, first_baseline + i * line_gap};
    for (const Shape& glyph : font.Shapes(lines[i], origin)) {
      Paint(c, Translate(Offset(glyph, 0.6), {2.2, 2.2}), {150, 150, 150});
    }
    for (const Shape& glyph : font.Shapes(lines[i], origin)) Paint(c, Offset(glyph, 0.6), kBlack);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  try {
    Canvas background = Background();
    WritePng(dir + "pink-purple-circle.png", background);
    Canvas frame = Frame();
    WritePng(dir + "purple_frame1.png", frame);
    Canvas star_cut = StarCut();
    WritePng(dir + "big_yellow_star_left.png", star_cut);
    Canvas star_whole = StarWhole();
    WritePng(dir + "big_yellow_star.png", star_whole);

    const struct {
      const char* name;
      CatStyle style;
    } cats[] = {
        {"catess2-transparency.png", {{216, 185, 158}, false}},
        {"catess3-transparency.png", {{212, 204, 191}, false}},
        {"catess4-transparency.png", {{186, 186, 239}, false}},
        {"catess5-transparency.png", {{200, 159, 200}, false}},
        {"catgold.png", {{215, 180, 48}, true}},
    };
    for (const auto& cat : cats) {
      Canvas c = DrawCat(cat.style);
      WritePng(dir + cat.name, c);
    }
    for (int i = 0; i < 4; ++i) {
      Canvas c = PixelArt(kFlicks[i]);
      WritePng(dir + "flick" + std::to_string(i + 1) + ".png", c);
    }
    Canvas bubble = Bubble(KITTYCARD_FONT);
    WritePng(dir + "i_have_got_the_midas_touch.png", bubble);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kittycard-art: %s\n", e.what());
    return 1;
  }
  return 0;
}
