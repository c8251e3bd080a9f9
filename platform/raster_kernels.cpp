/*
 * Shades rows of picture pixels into canvas rows and samples pictures along a line, through three
 * interchangeable sets of kernels: one pixel at a time, SSE2 four at a time, and AVX2 eight at a
 * time. Each set's shade function turns the blend mode into a template argument once per call. It
 * then clips every run of source pixels to the window [lo, hi) that dst and src both cover, and
 * hands the clipped span to a per-mode span routine. The wide routines work whole groups first,
 * then finish the last pixels either as one masked group, when the buffers leave room, or one by
 * one with the scalar per-pixel code. The accessors at the end hand out the sets, and the AVX2 set
 * is returned only when the processor reports AVX2.
 */
#include "platform/raster_kernels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::raster::detail {

namespace {

// Stored pixels are masked with this so that the alpha byte is not carried into the canvas.
constexpr std::uint32_t kRgb = 0x00FFFFFF;

// ---- One pixel at a time: any processor, and the ends of runs on the others ----

inline std::uint32_t Tinted(std::uint32_t p, const Shading& s) {
  // Untinted pictures only lose their alpha byte. Otherwise each channel is multiplied by its
  // paint channel, passed through Div255 and put back in its own byte.
  if (!s.tinted) return p & kRgb;
  return Div255(((p >> 16) & 255) * s.red) << 16 | Div255(((p >> 8) & 255) * s.green) << 8 | Div255((p & 255) * s.blue);
}

// Shades one pixel into dst for a mode chosen at compile time. `opaque` makes the modulated and
// masked modes treat the pixel as alpha 255 without reading its alpha byte.
template <Mode M>
inline void Pixel(std::uint32_t& dst, std::uint32_t p, bool opaque, const Shading& s) {
  if constexpr (M == Mode::kBlendPlain) {
    // Plain blending uses the picture's own alpha and no paint. Alpha 0 leaves dst and 255 copies;
    // anything else mixes with shifts by 8. For example, red 200 at alpha 128 over red 100 gives
    // 200*128>>8 = 100 plus 100*127>>8 = 49, so 149.
    const std::uint32_t a = p >> 24;
    if (a == 0) return;
    if (a == 255) {
      dst = p & kRgb;
      return;
    }
    const std::uint32_t d = dst, na = 255 - a;
    dst = ((((p >> 16) & 255) * a >> 8) + (((d >> 16) & 255) * na >> 8)) << 16 |
          ((((p >> 8) & 255) * a >> 8) + (((d >> 8) & 255) * na >> 8)) << 8 |
          (((p & 255) * a >> 8) + ((d & 255) * na >> 8));
  } else if constexpr (M == Mode::kBlendModulated) {
    // The effective alpha is the paint alpha alone for an opaque run, and otherwise the picture
    // alpha times the paint alpha through Div255. Zero leaves dst untouched.
    const std::uint32_t a = opaque ? s.alpha : Div255((p >> 24) * s.alpha);
    if (a == 0) return;
    // Weights the tinted colour by a and the old canvas colour by 255 - a, channel by channel.
    const std::uint32_t t = Tinted(p, s), d = dst, na = 255 - a;
    dst = (Div255(((t >> 16) & 255) * a) + Div255(((d >> 16) & 255) * na)) << 16 |
          (Div255(((t >> 8) & 255) * a) + Div255(((d >> 8) & 255) * na)) << 8 |
          (Div255((t & 255) * a) + Div255((d & 255) * na));
  } else if constexpr (M == Mode::kMasked) {
    // The pixel shows only when its alpha, or 255 for an opaque run, reaches mask_threshold; it is
    // then written tinted, with no mixing.
    if ((opaque ? 255 : p >> 24) >= s.mask_threshold) dst = Tinted(p, s);
  } else {
    // Solid mode writes the tinted colour whatever the alpha.
    dst = Tinted(p, s);
  }
}

// Shades n consecutive pixels. An opaque run in plain mode needs no blending, so its colours are
// copied straight.
template <Mode M>
inline void Span1(std::uint32_t* dst, const std::uint32_t* src, int n, bool opaque, const Shading& s) {
  if (M == Mode::kBlendPlain && opaque) {
    for (int k = 0; k < n; ++k) dst[k] = src[k] & kRgb;
    return;
  }
  for (int k = 0; k < n; ++k) Pixel<M>(dst[k], src[k], opaque, s);
}

// Clips each run to [lo, hi), with dst[0] and src[0] standing for position lo. For lo 10, hi 20
// and a run starting at 5 of length 8, a is 10 and b is 13, so three pixels are shaded from offset
// 0. Runs wholly outside the window are skipped.
template <Mode M>
void RunsScalar(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                const Shading& s) {
  for (int q = 0; q < count; ++q) {
    const int a = std::max(lo, runs[q].start), b = std::min(hi, runs[q].start + runs[q].length);
    if (a < b) Span1<M>(dst + (a - lo), src + (a - lo), b - a, runs[q].opaque, s);
  }
}

void ShadeRunsScalar(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                     const Shading& s) {
  switch (s.mode) {
    case Mode::kBlendPlain: return RunsScalar<Mode::kBlendPlain>(dst, src, runs, count, lo, hi, s);
    case Mode::kBlendModulated: return RunsScalar<Mode::kBlendModulated>(dst, src, runs, count, lo, hi, s);
    case Mode::kMasked: return RunsScalar<Mode::kMasked>(dst, src, runs, count, lo, hi, s);
    case Mode::kSolid: return RunsScalar<Mode::kSolid>(dst, src, runs, count, lo, hi, s);
  }
}

// Reads n picture pixels along a line whose positions u and v are 16.16 fixed point, stepping by
// du and dv each pixel. With u at 1.5 (0x18000) and du at 0.5, columns 1, 2, 2 and 3 are read. No
// bounds are tested here, so every position must land inside the picture.
void SampleScalar(const std::uint32_t* argb, int width, std::int64_t u, std::int64_t v, std::int64_t du,
                  std::int64_t dv, int n, std::uint32_t* out) {
  for (int k = 0; k < n; ++k, u += du, v += dv) out[k] = argb[(v >> 16) * width + (u >> 16)];
}

const Kernels kScalar{ShadeRunsScalar, SampleScalar};

#if defined(__x86_64__)

// ---- SSE2: 4 pixels at a time, two per register of 16-bit lanes ----

struct C4 {
  // Constants built once per call: zero; the colour mask; 255 per 16-bit lane for the weights and
  // per 32-bit lane for comparing shifted alphas; the tint and modulation multipliers per channel
  // lane; and mask_threshold - 1 for the mask test.
  __m128i zero, rgb, c255, full, tint, mult, below;
  bool tinted;
};

inline C4 MakeC4(const Shading& s) {
  const auto r = static_cast<short>(s.red), g = static_cast<short>(s.green), b = static_cast<short>(s.blue);
  const auto m = static_cast<short>(s.alpha);
  // _mm_set_epi16 lists lanes from high to low, so in each pixel's four lanes blue takes the
  // lowest one. The alpha lane gets 255 in `tint`, keeping the alpha, and the paint alpha in
  // `mult`. SSE2 has no greater-or-equal compare, hence threshold - 1: alpha > threshold - 1 means
  // alpha >= threshold.
  return {_mm_setzero_si128(),
          _mm_set1_epi32(kRgb),
          _mm_set1_epi16(255),
          _mm_set1_epi32(255),
          _mm_set_epi16(255, r, g, b, 255, r, g, b),
          _mm_set_epi16(m, r, g, b, m, r, g, b),
          _mm_set1_epi32(static_cast<int>(s.mask_threshold) - 1),
          s.tinted};
}

// Unaligned, since spans begin at any pixel.
inline __m128i Load4(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Divides each 16-bit lane by 255 for products of two bytes. For example, 255*255 = 65025 gives
// (65025 + 1 + 254) >> 8 = 255, and 255*128 = 32640 gives (32640 + 1 + 127) >> 8 = 128.
inline __m128i Div255x(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha lane copied to its four lanes.
inline __m128i AlphaLanes(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

// `a` where the mask is set, else `b`.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  // Mask lanes must be all ones or all zeros, as compare results are.
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Vector form of Tinted. Bytes are widened to 16-bit lanes, two pixels per register, multiplied by
// the tint, packed back with saturation, and stripped of alpha.
inline __m128i Tinted4(__m128i p, const C4& c) {
  if (!c.tinted) return _mm_and_si128(p, c.rgb);
  const __m128i lo = Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(p, c.zero), c.tint));
  const __m128i hi = Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(p, c.zero), c.tint));
  return _mm_and_si128(_mm_packus_epi16(lo, hi), c.rgb);
}

// Vector form of the plain blend, with a32 holding the four alphas already shifted down. Every
// lane is blended; then full-alpha pixels take the source and zero-alpha pixels keep dst, as the
// scalar early returns do.
inline __m128i Plain4(__m128i p, __m128i d, __m128i a32, const C4& c) {
  const __m128i plo = _mm_unpacklo_epi8(p, c.zero), phi = _mm_unpackhi_epi8(p, c.zero);
  const __m128i alo = AlphaLanes(plo), ahi = AlphaLanes(phi);
  const __m128i lo =
      _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(plo, alo), 8),
                    _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, c.zero), _mm_sub_epi16(c.c255, alo)), 8));
  const __m128i hi =
      _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(phi, ahi), 8),
                    _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, c.zero), _mm_sub_epi16(c.c255, ahi)), 8));
  const __m128i out = Select(_mm_cmpeq_epi32(a32, c.full), p, _mm_packus_epi16(lo, hi));
  return Select(_mm_cmpeq_epi32(a32, c.zero), d, _mm_and_si128(out, c.rgb));
}

// The effective alpha always comes from the picture alpha times the paint alpha; the run's opaque
// flag is not consulted here.
inline __m128i Modulated4(__m128i p, __m128i d, const C4& c) {
  // Tinted channels, and in the alpha lane the picture alpha times the paint alpha.
  const __m128i tlo = Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(p, c.zero), c.mult));
  const __m128i thi = Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(p, c.zero), c.mult));
  // Spreads each pixel's effective alpha over its lanes as the weight, while dst is weighted by
  // 255 minus it.
  const __m128i alo = AlphaLanes(tlo), ahi = AlphaLanes(thi);
  const __m128i lo = _mm_add_epi16(Div255x(_mm_mullo_epi16(tlo, alo)),
                                   Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(d, c.zero), _mm_sub_epi16(c.c255, alo))));
  const __m128i hi = _mm_add_epi16(Div255x(_mm_mullo_epi16(thi, ahi)),
                                   Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(d, c.zero), _mm_sub_epi16(c.c255, ahi))));
  // Packing the tinted lanes and shifting by 24 gives each pixel's effective alpha, so a zero
  // keeps dst exactly as the scalar path does.
  const __m128i a32 = _mm_srli_epi32(_mm_packus_epi16(tlo, thi), 24);
  return Select(_mm_cmpeq_epi32(a32, c.zero), d, _mm_and_si128(_mm_packus_epi16(lo, hi), c.rgb));
}

// The last 1 to 3 pixels of a span as one group of 4, where the row has
// room: the lanes past the end read as clear and are written back as they were.
template <Mode M>
inline void Tail4(std::uint32_t* dst, const std::uint32_t* src, int n, const C4& c) {
  // All ones in the lanes below n: for n = 3 the first three lanes are set and the fourth is
  // clear.
  const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
  // Lanes past n are zeroed so their alpha reads 0, and the final select writes dst back unchanged
  // there, whatever the mode computed.
  const __m128i p = _mm_and_si128(Load4(src), lanes), d = Load4(dst);
  __m128i out;
  if constexpr (M == Mode::kBlendPlain) {
    out = Plain4(p, d, _mm_srli_epi32(p, 24), c);
  } else if constexpr (M == Mode::kBlendModulated) {
    out = Modulated4(p, d, c);
  } else if constexpr (M == Mode::kMasked) {
    out = Select(_mm_cmpgt_epi32(_mm_srli_epi32(p, 24), c.below), Tinted4(p, c), d);
  } else {
    out = Tinted4(p, c);
  }
  Store4(dst, Select(lanes, out, d));
}

// `room`: pixels from dst and src on that may be read and written back unchanged.
template <Mode M>
inline void Span4(std::uint32_t* dst, const std::uint32_t* src, int n, int room, bool opaque, const Shading& s,
                  const C4& c) {
  // Whole groups of four come first; k then marks the first pixel left over.
  int k = 0;
  if constexpr (M == Mode::kBlendPlain) {
    if (opaque) {
      for (; k + 4 <= n; k += 4) Store4(dst + k, _mm_and_si128(Load4(src + k), c.rgb));
    } else {
      for (; k + 4 <= n; k += 4) {
        const __m128i p = Load4(src + k), a32 = _mm_srli_epi32(p, 24);
        // A wholly clear group is skipped and a wholly solid one is copied, sparing the blend.
        // movemask gives 0xFFFF only when all 16 bytes compared equal.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, c.zero)) == 0xFFFF) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, c.full)) == 0xFFFF) {
          Store4(dst + k, _mm_and_si128(p, c.rgb));
          continue;
        }
        Store4(dst + k, Plain4(p, Load4(dst + k), a32, c));
      }
    }
  } else if constexpr (M == Mode::kBlendModulated) {
    for (; k + 4 <= n; k += 4) Store4(dst + k, Modulated4(Load4(src + k), Load4(dst + k), c));
  } else if constexpr (M == Mode::kMasked) {
    // An opaque run counts as alpha 255, which never reaches a threshold above 255, so none of it
    // shows.
    if (opaque && s.mask_threshold > 255) return;
    for (; k + 4 <= n; k += 4) {
      const __m128i p = Load4(src + k);
      // alpha > threshold - 1, that is alpha >= threshold. A threshold of 0 makes `below` -1, so
      // every pixel shows.
      const __m128i shows = _mm_cmpgt_epi32(_mm_srli_epi32(p, 24), c.below);
      Store4(dst + k, Select(shows, Tinted4(p, c), Load4(dst + k)));
    }
  } else {
    for (; k + 4 <= n; k += 4) Store4(dst + k, Tinted4(Load4(src + k), c));
  }
  // The last 1 to 3 pixels go as one masked group only if four pixels from k still lie within
  // room; otherwise they go one by one.
  if (k < n && k + 4 <= room) {
    Tail4<M>(dst + k, src + k, n - k, c);
    return;
  }
  for (; k < n; ++k) Pixel<M>(dst[k], src[k], opaque, s);
}

// Clips runs as RunsScalar does, building the constants once per call. room is hi - a, so a tail
// group may read past its span but never past hi.
template <Mode M>
void RunsSse2(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
              const Shading& s) {
  const C4 c = MakeC4(s);
  for (int q = 0; q < count; ++q) {
    const int a = std::max(lo, runs[q].start), b = std::min(hi, runs[q].start + runs[q].length);
    if (a < b) Span4<M>(dst + (a - lo), src + (a - lo), b - a, hi - a, runs[q].opaque, s, c);
  }
}

void ShadeRunsSse2(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                   const Shading& s) {
  switch (s.mode) {
    case Mode::kBlendPlain: return RunsSse2<Mode::kBlendPlain>(dst, src, runs, count, lo, hi, s);
    case Mode::kBlendModulated: return RunsSse2<Mode::kBlendModulated>(dst, src, runs, count, lo, hi, s);
    case Mode::kMasked: return RunsSse2<Mode::kMasked>(dst, src, runs, count, lo, hi, s);
    case Mode::kSolid: return RunsSse2<Mode::kSolid>(dst, src, runs, count, lo, hi, s);
  }
}

// SSE2 has no gather, so this set samples with the one-pixel loop.
const Kernels kSse2{ShadeRunsSse2, SampleScalar};

// ---- AVX2: 8 pixels at a time; only called once the processor said yes ----

#define KC_AVX2 __attribute__((target("avx2")))

// The C4 constants over 256-bit registers. KC_AVX2 lets these functions use AVX2 in a file not
// built for it, so none of them may run unless the processor has AVX2.
struct C8 {
  __m256i zero, rgb, c255, full, tint, mult, below;
  bool tinted;
};

KC_AVX2 inline C8 MakeC8(const Shading& s) {
  const auto r = static_cast<short>(s.red), g = static_cast<short>(s.green), b = static_cast<short>(s.blue);
  const auto m = static_cast<short>(s.alpha);
  return {_mm256_setzero_si256(),
          _mm256_set1_epi32(kRgb),
          _mm256_set1_epi16(255),
          _mm256_set1_epi32(255),
          _mm256_set_epi16(255, r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b),
          _mm256_set_epi16(m, r, g, b, m, r, g, b, m, r, g, b, m, r, g, b),
          _mm256_set1_epi32(static_cast<int>(s.mask_threshold) - 1),
          s.tinted};
}

KC_AVX2 inline __m256i Load8(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KC_AVX2 inline void Store8(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

KC_AVX2 inline __m256i Div255y(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

KC_AVX2 inline __m256i AlphaLanesY(__m256i x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF); }

// blendv picks by the top bit of each byte; compare masks fill whole lanes, so this matches
// Select.
KC_AVX2 inline __m256i SelectY(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// AVX2 unpack and pack work within each 128-bit half, so pixels come back in their own places
// after the round trip.
KC_AVX2 inline __m256i Tinted8(__m256i p, const C8& c) {
  if (!c.tinted) return _mm256_and_si256(p, c.rgb);
  const __m256i lo = Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, c.zero), c.tint));
  const __m256i hi = Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, c.zero), c.tint));
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), c.rgb);
}

KC_AVX2 inline __m256i Plain8(__m256i p, __m256i d, __m256i a32, const C8& c) {
  const __m256i plo = _mm256_unpacklo_epi8(p, c.zero), phi = _mm256_unpackhi_epi8(p, c.zero);
  const __m256i alo = AlphaLanesY(plo), ahi = AlphaLanesY(phi);
  const __m256i lo = _mm256_add_epi16(
      _mm256_srli_epi16(_mm256_mullo_epi16(plo, alo), 8),
      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, c.zero), _mm256_sub_epi16(c.c255, alo)), 8));
  const __m256i hi = _mm256_add_epi16(
      _mm256_srli_epi16(_mm256_mullo_epi16(phi, ahi), 8),
      _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, c.zero), _mm256_sub_epi16(c.c255, ahi)), 8));
  const __m256i out = SelectY(_mm256_cmpeq_epi32(a32, c.full), p, _mm256_packus_epi16(lo, hi));
  return SelectY(_mm256_cmpeq_epi32(a32, c.zero), d, _mm256_and_si256(out, c.rgb));
}

KC_AVX2 inline __m256i Modulated8(__m256i p, __m256i d, const C8& c) {
  const __m256i tlo = Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, c.zero), c.mult));
  const __m256i thi = Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, c.zero), c.mult));
  const __m256i alo = AlphaLanesY(tlo), ahi = AlphaLanesY(thi);
  const __m256i lo =
      _mm256_add_epi16(Div255y(_mm256_mullo_epi16(tlo, alo)),
                       Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, c.zero), _mm256_sub_epi16(c.c255, alo))));
  const __m256i hi =
      _mm256_add_epi16(Div255y(_mm256_mullo_epi16(thi, ahi)),
                       Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, c.zero), _mm256_sub_epi16(c.c255, ahi))));
  const __m256i a32 = _mm256_srli_epi32(_mm256_packus_epi16(tlo, thi), 24);
  return SelectY(_mm256_cmpeq_epi32(a32, c.zero), d, _mm256_and_si256(_mm256_packus_epi16(lo, hi), c.rgb));
}

// The last 1 to 7 pixels of a span as one group of 8, where the row has
// room: the lanes past the end read as clear and are written back as they were.
template <Mode M>
KC_AVX2 inline void Tail8(std::uint32_t* dst, const std::uint32_t* src, int n, const C8& c) {
  const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i p = _mm256_and_si256(Load8(src), lanes), d = Load8(dst);
  __m256i out;
  if constexpr (M == Mode::kBlendPlain) {
    out = Plain8(p, d, _mm256_srli_epi32(p, 24), c);
  } else if constexpr (M == Mode::kBlendModulated) {
    out = Modulated8(p, d, c);
  } else if constexpr (M == Mode::kMasked) {
    out = SelectY(_mm256_cmpgt_epi32(_mm256_srli_epi32(p, 24), c.below), Tinted8(p, c), d);
  } else {
    out = Tinted8(p, c);
  }
  Store8(dst, SelectY(lanes, out, d));
}

template <Mode M>
KC_AVX2 inline void Span8(std::uint32_t* dst, const std::uint32_t* src, int n, int room, bool opaque, const Shading& s,
                          const C8& c, const C4& c4) {
  int k = 0;
  if constexpr (M == Mode::kBlendPlain) {
    if (opaque) {
      for (; k + 8 <= n; k += 8) Store8(dst + k, _mm256_and_si256(Load8(src + k), c.rgb));
    } else {
      for (; k + 8 <= n; k += 8) {
        const __m256i p = Load8(src + k), a32 = _mm256_srli_epi32(p, 24);
        // movemask over 32 bytes gives -1 only when every byte compared equal.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, c.zero)) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, c.full)) == -1) {
          Store8(dst + k, _mm256_and_si256(p, c.rgb));
          continue;
        }
        Store8(dst + k, Plain8(p, Load8(dst + k), a32, c));
      }
    }
  } else if constexpr (M == Mode::kBlendModulated) {
    for (; k + 8 <= n; k += 8) Store8(dst + k, Modulated8(Load8(src + k), Load8(dst + k), c));
  } else if constexpr (M == Mode::kMasked) {
    if (opaque && s.mask_threshold > 255) return;
    for (; k + 8 <= n; k += 8) {
      const __m256i p = Load8(src + k);
      const __m256i shows = _mm256_cmpgt_epi32(_mm256_srli_epi32(p, 24), c.below);
      Store8(dst + k, SelectY(shows, Tinted8(p, c), Load8(dst + k)));
    }
  } else {
    for (; k + 8 <= n; k += 8) Store8(dst + k, Tinted8(Load8(src + k), c));
  }
  // A leftover of 1 to 7 pixels goes as one masked group of eight when room allows. Otherwise it
  // goes to the four-wide routine, with room counted from k, which may still take a group of four
  // and a masked tail before falling back to single pixels.
  if (k < n && k + 8 <= room) {
    Tail8<M>(dst + k, src + k, n - k, c);
  } else if (k < n) {
    Span4<M>(dst + k, src + k, n - k, room - k, opaque, s, c4);
  }
}

template <Mode M>
KC_AVX2 void RunsAvx2(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                      const Shading& s) {
  // Both constant sets are built because Span8 hands short tails to Span4.
  const C8 c = MakeC8(s);
  const C4 c4 = MakeC4(s);
  for (int q = 0; q < count; ++q) {
    const int a = std::max(lo, runs[q].start), b = std::min(hi, runs[q].start + runs[q].length);
    if (a < b) Span8<M>(dst + (a - lo), src + (a - lo), b - a, hi - a, runs[q].opaque, s, c, c4);
  }
}

KC_AVX2 void ShadeRunsAvx2(std::uint32_t* dst, const std::uint32_t* src, const Run* runs, int count, int lo, int hi,
                           const Shading& s) {
  switch (s.mode) {
    case Mode::kBlendPlain: return RunsAvx2<Mode::kBlendPlain>(dst, src, runs, count, lo, hi, s);
    case Mode::kBlendModulated: return RunsAvx2<Mode::kBlendModulated>(dst, src, runs, count, lo, hi, s);
    case Mode::kMasked: return RunsAvx2<Mode::kMasked>(dst, src, runs, count, lo, hi, s);
    case Mode::kSolid: return RunsAvx2<Mode::kSolid>(dst, src, runs, count, lo, hi, s);
  }
}

// Gathers 8 picture pixels at a time. Positions fit 32 bits when the picture
// is under 32768 pixels wide and tall; larger ones go one at a time.
KC_AVX2 void SampleAvx2(const std::uint32_t* argb, int width, std::int64_t u, std::int64_t v, std::int64_t du,
                        std::int64_t dv, int n, std::uint32_t* out) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  int k = 0;
  // The vector path works in 32-bit lanes. With v below 2^31 at both ends, v >> 16 stays under
  // 32768, and with width under 32768 the row offset stays under 2^30. Otherwise k stays 0 and the
  // whole line goes one pixel at a time.
  if (width < 32768 && u < kLimit && v < kLimit && v + (n - 1) * dv < kLimit) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane i starts at u + i*du and v + i*dv, and each group moves every lane on by 8 steps.
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
    const __m256i w = _mm256_set1_epi32(width);
    for (; k + 8 <= n; k += 8) {
      // Row times width plus column, as in SampleScalar; the gather scales each index by 4 bytes.
      const __m256i index =
          _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), w), _mm256_srai_epi32(uu, 16));
      Store8(out + k, _mm256_i32gather_epi32(reinterpret_cast<const int*>(argb), index, 4));
      uu = _mm256_add_epi32(uu, du8);
      vv = _mm256_add_epi32(vv, dv8);
    }
  }
  // Pixels left after the whole groups of eight, or all of them when the vector path was not
  // taken, resume at position k.
  SampleScalar(argb, width, u + k * du, v + k * dv, du, dv, n - k, out + k);
}

const Kernels kAvx2{ShadeRunsAvx2, SampleAvx2};

#endif

}  // namespace

// This set is always available, so there is one to fall back on.
const Kernels& ScalarKernels() { return kScalar; }

// SSE2 is part of the x86-64 base instruction set, so no runtime check is made; other processors
// get null.
const Kernels* Sse2Kernels() {
#if defined(__x86_64__)
  return &kSse2;
#else
  return nullptr;
#endif
}

const Kernels* Avx2Kernels() {
#if defined(__x86_64__)
  // Asked once and kept; null when the processor lacks AVX2.
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace platform::raster::detail
