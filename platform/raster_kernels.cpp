#include "platform/raster_kernels.h"

#include "platform/raster_paths.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::raster::detail {

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFF;

// ---- One pixel at a time: any processor, and the tails of the others ----

inline std::uint32_t Tinted(std::uint32_t src, const Shading& s) {
  if (!s.tinted) return src & kRgb;
  return Div255(((src >> 16) & 255) * s.red) << 16 | Div255(((src >> 8) & 255) * s.green) << 8 |
         Div255((src & 255) * s.blue);
}

void ShadeScalar(std::uint32_t* dst, const std::uint32_t* src, int n, bool opaque, const Shading& s) {
  switch (s.mode) {
    case Mode::kBlendPlain:
      if (opaque) {
        for (int k = 0; k < n; ++k) dst[k] = src[k] & kRgb;
        return;
      }
      for (int k = 0; k < n; ++k) {
        const std::uint32_t p = src[k], a = p >> 24;
        if (a == 0) continue;
        if (a == 255) {
          dst[k] = p & kRgb;
          continue;
        }
        const std::uint32_t d = dst[k], na = 255 - a;
        dst[k] = ((((p >> 16) & 255) * a >> 8) + (((d >> 16) & 255) * na >> 8)) << 16 |
                 ((((p >> 8) & 255) * a >> 8) + (((d >> 8) & 255) * na >> 8)) << 8 |
                 (((p & 255) * a >> 8) + ((d & 255) * na >> 8));
      }
      return;
    case Mode::kBlendModulated:
      for (int k = 0; k < n; ++k) {
        const std::uint32_t p = src[k];
        const std::uint32_t a = opaque ? s.alpha : Div255((p >> 24) * s.alpha);
        if (a == 0) continue;
        const std::uint32_t t = Tinted(p, s), d = dst[k], na = 255 - a;
        dst[k] = (Div255(((t >> 16) & 255) * a) + Div255(((d >> 16) & 255) * na)) << 16 |
                 (Div255(((t >> 8) & 255) * a) + Div255(((d >> 8) & 255) * na)) << 8 |
                 (Div255((t & 255) * a) + Div255((d & 255) * na));
      }
      return;
    case Mode::kMasked:
      if (opaque) {
        if (s.mask_threshold > 255) return;
        for (int k = 0; k < n; ++k) dst[k] = Tinted(src[k], s);
        return;
      }
      for (int k = 0; k < n; ++k) {
        if ((src[k] >> 24) >= s.mask_threshold) dst[k] = Tinted(src[k], s);
      }
      return;
    case Mode::kSolid:
      for (int k = 0; k < n; ++k) dst[k] = Tinted(src[k], s);
      return;
  }
}

void SampleScalar(const std::uint32_t* argb, int width, std::int64_t u, std::int64_t v, std::int64_t du,
                  std::int64_t dv, int n, std::uint32_t* out) {
  for (int k = 0; k < n; ++k, u += du, v += dv) out[k] = argb[(v >> 16) * width + (u >> 16)];
}

const Kernels kScalar{ShadeScalar, SampleScalar};

#if defined(__x86_64__)

// ---- SSE2: 4 pixels at a time, two per 128-bit register of 16-bit lanes ----

inline __m128i Div255x(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha lane copied to its four lanes.
inline __m128i AlphaLanes(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

// Picks `a` where the mask is set, else `b`.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i TintedX(__m128i p, const Shading& s, __m128i tint) {
  if (!s.tinted) return _mm_and_si128(p, _mm_set1_epi32(kRgb));
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), tint));
  const __m128i hi = Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), tint));
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(kRgb));
}

void ShadeSse2(std::uint32_t* dst, const std::uint32_t* src, int n, bool opaque, const Shading& s) {
  const __m128i zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(kRgb), c255 = _mm_set1_epi16(255);
  const auto r = static_cast<short>(s.red), g = static_cast<short>(s.green), b = static_cast<short>(s.blue);
  const auto m = static_cast<short>(s.alpha);
  const __m128i tint = _mm_set_epi16(255, r, g, b, 255, r, g, b);
  int k = 0;
  switch (s.mode) {
    case Mode::kBlendPlain:
      if (opaque) {
        for (; k + 4 <= n; k += 4) {
          const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_and_si128(p, rgb));
        }
        break;
      }
      for (; k + 4 <= n; k += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        const __m128i a32 = _mm_srli_epi32(p, 24);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a32, zero));
        if (clear == 0xFFFF) continue;
        const __m128i plo = _mm_unpacklo_epi8(p, zero), phi = _mm_unpackhi_epi8(p, zero);
        const __m128i alo = AlphaLanes(plo), ahi = AlphaLanes(phi);
        const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(plo, alo), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero),
                                                                        _mm_sub_epi16(c255, alo)), 8));
        const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(phi, ahi), 8),
                                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero),
                                                                        _mm_sub_epi16(c255, ahi)), 8));
        __m128i out = Select(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255)), p, _mm_packus_epi16(lo, hi));
        out = Select(_mm_cmpeq_epi32(a32, zero), d, _mm_and_si128(out, rgb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), out);
      }
      break;
    case Mode::kBlendModulated: {
      const __m128i mult = _mm_set_epi16(m, r, g, b, m, r, g, b);
      for (; k + 4 <= n; k += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        // Tinted channels, and in the alpha lane the picture alpha times the paint alpha.
        const __m128i tlo = Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), mult));
        const __m128i thi = Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), mult));
        const __m128i alo = AlphaLanes(tlo), ahi = AlphaLanes(thi);
        const __m128i lo = _mm_add_epi16(Div255x(_mm_mullo_epi16(tlo, alo)),
                                         Div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, alo))));
        const __m128i hi = _mm_add_epi16(Div255x(_mm_mullo_epi16(thi, ahi)),
                                         Div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, ahi))));
        const __m128i a32 = _mm_srli_epi32(_mm_packus_epi16(tlo, thi), 24);
        const __m128i out = Select(_mm_cmpeq_epi32(a32, zero), d, _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), out);
      }
      break;
    }
    case Mode::kMasked: {
      if (opaque && s.mask_threshold > 255) return;
      const __m128i below = _mm_set1_epi32(static_cast<int>(s.mask_threshold) - 1);
      for (; k + 4 <= n; k += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        const __m128i shows = _mm_cmpgt_epi32(_mm_srli_epi32(p, 24), below);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), Select(shows, TintedX(p, s, tint), d));
      }
      break;
    }
    case Mode::kSolid:
      for (; k + 4 <= n; k += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), TintedX(p, s, tint));
      }
      break;
  }
  if (k < n) ShadeScalar(dst + k, src + k, n - k, opaque, s);
}

const Kernels kSse2{ShadeSse2, SampleScalar};

// ---- AVX2: 8 pixels at a time; only called once the processor said yes ----

#define KC_AVX2 __attribute__((target("avx2")))

KC_AVX2 inline __m256i Div255y(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

KC_AVX2 inline __m256i AlphaLanesY(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

KC_AVX2 inline __m256i SelectY(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

KC_AVX2 inline __m256i TintedY(__m256i p, const Shading& s, __m256i tint) {
  if (!s.tinted) return _mm256_and_si256(p, _mm256_set1_epi32(kRgb));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), tint));
  const __m256i hi = Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), tint));
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(kRgb));
}

KC_AVX2 void ShadeAvx2(std::uint32_t* dst, const std::uint32_t* src, int n, bool opaque, const Shading& s) {
  const __m256i zero = _mm256_setzero_si256(), rgb = _mm256_set1_epi32(kRgb), c255 = _mm256_set1_epi16(255);
  const auto r = static_cast<short>(s.red), g = static_cast<short>(s.green), b = static_cast<short>(s.blue);
  const auto m = static_cast<short>(s.alpha);
  const __m256i tint = _mm256_set_epi16(255, r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b);
  int k = 0;
  switch (s.mode) {
    case Mode::kBlendPlain:
      if (opaque) {
        for (; k + 8 <= n; k += 8) {
          const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_and_si256(p, rgb));
        }
        break;
      }
      for (; k + 8 <= n; k += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i a32 = _mm256_srli_epi32(p, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a32, zero);
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i opaque8 = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255));
        if (_mm256_movemask_epi8(opaque8) == -1) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), _mm256_and_si256(p, rgb));
          continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        const __m256i plo = _mm256_unpacklo_epi8(p, zero), phi = _mm256_unpackhi_epi8(p, zero);
        const __m256i alo = AlphaLanesY(plo), ahi = AlphaLanesY(phi);
        const __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(plo, alo), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c255, alo)), 8));
        const __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(phi, ahi), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c255, ahi)), 8));
        __m256i out = SelectY(opaque8, p, _mm256_packus_epi16(lo, hi));
        out = SelectY(clear, d, _mm256_and_si256(out, rgb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), out);
      }
      break;
    case Mode::kBlendModulated: {
      const __m256i mult = _mm256_set_epi16(m, r, g, b, m, r, g, b, m, r, g, b, m, r, g, b);
      for (; k + 8 <= n; k += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        const __m256i tlo = Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), mult));
        const __m256i thi = Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), mult));
        const __m256i alo = AlphaLanesY(tlo), ahi = AlphaLanesY(thi);
        const __m256i lo =
            _mm256_add_epi16(Div255y(_mm256_mullo_epi16(tlo, alo)),
                             Div255y(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c255, alo))));
        const __m256i hi =
            _mm256_add_epi16(Div255y(_mm256_mullo_epi16(thi, ahi)),
                             Div255y(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c255, ahi))));
        const __m256i a32 = _mm256_srli_epi32(_mm256_packus_epi16(tlo, thi), 24);
        const __m256i out =
            SelectY(_mm256_cmpeq_epi32(a32, zero), d, _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), out);
      }
      break;
    }
    case Mode::kMasked: {
      if (opaque && s.mask_threshold > 255) return;
      const __m256i below = _mm256_set1_epi32(static_cast<int>(s.mask_threshold) - 1);
      for (; k + 8 <= n; k += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        const __m256i shows = _mm256_cmpgt_epi32(_mm256_srli_epi32(p, 24), below);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), SelectY(shows, TintedY(p, s, tint), d));
      }
      break;
    }
    case Mode::kSolid:
      for (; k + 8 <= n; k += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), TintedY(p, s, tint));
      }
      break;
  }
  if (k < n) ShadeSse2(dst + k, src + k, n - k, opaque, s);
}

// Gathers 8 picture pixels at a time. Positions fit 32 bits when the
// picture is under 32768 pixels each way; larger ones go one at a time.
KC_AVX2 void SampleAvx2(const std::uint32_t* argb, int width, std::int64_t u, std::int64_t v, std::int64_t du,
                        std::int64_t dv, int n, std::uint32_t* out) {
  int k = 0;
  if (width < 32768 && u >= 0 && v >= 0 && u < (std::int64_t{1} << 31) && v < (std::int64_t{1} << 31) &&
      v + (n - 1) * dv < (std::int64_t{1} << 31)) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8)), dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
    const __m256i w = _mm256_set1_epi32(width);
    for (; k + 8 <= n; k += 8) {
      const __m256i index =
          _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), w), _mm256_srai_epi32(uu, 16));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                          _mm256_i32gather_epi32(reinterpret_cast<const int*>(argb), index, 4));
      uu = _mm256_add_epi32(uu, du8);
      vv = _mm256_add_epi32(vv, dv8);
    }
  }
  SampleScalar(argb, width, u + k * du, v + k * dv, du, dv, n - k, out + k);
}

const Kernels kAvx2{ShadeAvx2, SampleAvx2};

#endif

}  // namespace

const Kernels& ScalarKernels() { return kScalar; }

const Kernels* Sse2Kernels() {
#if defined(__x86_64__)
  return &kSse2;
#else
  return nullptr;
#endif
}

const Kernels* Avx2Kernels() {
#if defined(__x86_64__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace platform::raster::detail
