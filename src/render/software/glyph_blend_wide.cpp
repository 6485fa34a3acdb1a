#include "render/software/glyph_blend_wide.h"

#include <atomic>

namespace glsurface {

namespace {
std::atomic<bool> allowed{true};
}  // namespace

void allowWideGlyphBlends(bool allow) { allowed.store(allow, std::memory_order_relaxed); }

#if defined(__GNUC__) && defined(__x86_64__)

}  // namespace glsurface

#include <immintrin.h>

namespace glsurface {

namespace {

typedef std::uint16_t WideLanes __attribute__((vector_size(32)));

#define GLSURFACE_WIDE __attribute__((target("avx2")))

bool processorHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// Four pixels' bytes widened to sixteen lanes in one instruction.
GLSURFACE_WIDE inline WideLanes widen(__m128i bytes) {
    return reinterpret_cast<WideLanes>(_mm256_cvtepu8_epi16(bytes));
}

// Back to bytes, saturating: lanes above 255 (a second pass's sum before
// its cap) become 255, which is the cap.
GLSURFACE_WIDE inline __m128i narrow(WideLanes v) {
    const __m256i w = reinterpret_cast<__m256i>(v);
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

GLSURFACE_WIDE inline WideLanes load(const std::uint32_t* p) {
    return widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

GLSURFACE_WIDE inline void store(std::uint32_t* p, WideLanes v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), narrow(v));
}

// blenderProduct and nearestProduct of pixel_format.h, lane by lane.
GLSURFACE_WIDE inline WideLanes firstPass(WideLanes d, WideLanes t) {
    const WideLanes m = d * (255 - t);
    return (m + (m >> 8) + 128) >> 8;
}

// nearestProduct as (t * colour + 128) * 257 >> 16, the high half of one
// multiply: the same byte for every pair of bytes (test_blend_rounding
// checks all of them). The sum is capped at 255 by narrow().
GLSURFACE_WIDE inline WideLanes secondPass(WideLanes d, WideLanes t, WideLanes colour) {
    const WideLanes y = t * colour + 128;
    const WideLanes product = reinterpret_cast<WideLanes>(
        _mm256_mulhi_epu16(reinterpret_cast<__m256i>(y), _mm256_set1_epi16(257)));
    return d + product;
}

GLSURFACE_WIDE inline WideLanes colourLanes(const SecondPassColour& c) {
    const auto& l = c.lanes;
    return WideLanes{l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]};
}

// Four pixels at a time; the last one to three with masked loads and
// stores, which touch no memory past the row.
template <typename Blend>
GLSURFACE_WIDE inline void wideRow(std::uint32_t* dst, const std::uint32_t* texel, std::int32_t n, Blend blend) {
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + i, blend(load(dst + i), load(texel + i)));
    if (i == n) return;
    const std::int32_t rest = n - i;
    const __m128i mask = _mm_cmpgt_epi32(_mm_set1_epi32(rest), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i d = _mm_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
    const __m128i t = _mm_maskload_epi32(reinterpret_cast<const int*>(texel + i), mask);
    _mm_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, narrow(blend(widen(d), widen(t))));
}

struct FirstPass {
    GLSURFACE_WIDE WideLanes operator()(WideLanes d, WideLanes t) const { return firstPass(d, t); }
};
struct SecondPass {
    WideLanes colour;
    GLSURFACE_WIDE WideLanes operator()(WideLanes d, WideLanes t) const { return secondPass(d, t, colour); }
};
struct BothPasses {
    WideLanes colour;
    GLSURFACE_WIDE WideLanes operator()(WideLanes d, WideLanes t) const {
        return secondPass(firstPass(d, t), t, colour);
    }
};

}  // namespace

bool wideGlyphBlends() { return allowed.load(std::memory_order_relaxed) && processorHasAvx2(); }

GLSURFACE_WIDE void blendGlyphRowsWide(const GlyphRows& rows, int pass, const SecondPassColour& colour) {
    std::uint32_t* dst = rows.dst;
    const std::uint32_t* texel = rows.texel;
    const WideLanes c = colourLanes(colour);
    for (std::int32_t y = 0; y < rows.count; ++y, dst += rows.dstStride, texel += rows.texelStride) {
        if (pass == 0) {
            wideRow(dst, texel, rows.width, FirstPass{});
        } else if (pass == 1) {
            wideRow(dst, texel, rows.width, SecondPass{c});
        } else {
            wideRow(dst, texel, rows.width, BothPasses{c});
        }
    }
}

#else

bool wideGlyphBlends() { return false; }

void blendGlyphRowsWide(const GlyphRows& rows, int pass, const SecondPassColour& colour) {
    blendGlyphRowsPortable(rows, pass, colour);
}

#endif

}  // namespace glsurface
