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

// blenderProduct and nearestProduct of pixel_format.h, lane by lane.
GLSURFACE_WIDE inline WideLanes firstPass(WideLanes d, WideLanes t) {
    const WideLanes m = d * (255 - t);
    return (m + (m >> 8) + 128) >> 8;
}

// nearestProduct as (t * colour + 128) * 257 >> 16, the high half of one
// multiply: the same byte for every pair of bytes (test_blend_rounding
// checks all of them). The sum is capped at 255 by the saturating pack.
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

// Eight pixels: each 16-byte half widened by unpacking with zeros, which
// (like the saturating pack back, whose cap at 255 is the second pass's)
// works within each half, so the pixels come back where they were.
template <typename Blend>
GLSURFACE_WIDE inline __m256i blendEight(__m256i d, __m256i t, Blend blend) {
    const __m256i zero = _mm256_setzero_si256();
    const WideLanes low = blend(reinterpret_cast<WideLanes>(_mm256_unpacklo_epi8(d, zero)),
                                reinterpret_cast<WideLanes>(_mm256_unpacklo_epi8(t, zero)));
    const WideLanes high = blend(reinterpret_cast<WideLanes>(_mm256_unpackhi_epi8(d, zero)),
                                 reinterpret_cast<WideLanes>(_mm256_unpackhi_epi8(t, zero)));
    return _mm256_packus_epi16(reinterpret_cast<__m256i>(low), reinterpret_cast<__m256i>(high));
}

// Every row, eight pixels at a time; the last one to seven of a row with
// masked loads and stores, which touch no memory past the row. Glyph ink is
// mostly narrower than eight pixels: the mask is made once for all rows.
template <typename Blend>
GLSURFACE_WIDE inline void wideRows(const GlyphRows& rows, Blend blend) {
    const std::int32_t whole = rows.width & ~7, rest = rows.width - whole;
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    std::uint32_t* dst = rows.dst;
    const std::uint32_t* texel = rows.texel;
    for (std::int32_t y = 0; y < rows.count; ++y, dst += rows.dstStride, texel += rows.texelStride) {
        for (std::int32_t i = 0; i < whole; i += 8) {
            __m256i* d = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(d, blendEight(_mm256_loadu_si256(d),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texel + i)), blend));
        }
        if (rest == 0) continue;
        int* d = reinterpret_cast<int*>(dst + whole);
        const int* t = reinterpret_cast<const int*>(texel + whole);
        _mm256_maskstore_epi32(d, mask,
                               blendEight(_mm256_maskload_epi32(d, mask), _mm256_maskload_epi32(t, mask), blend));
    }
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
    const WideLanes c = colourLanes(colour);
    if (pass == 0) {
        wideRows(rows, FirstPass{});
    } else if (pass == 1) {
        wideRows(rows, SecondPass{c});
    } else {
        wideRows(rows, BothPasses{c});
    }
}

#else

bool wideGlyphBlends() { return false; }

void blendGlyphRowsWide(const GlyphRows& rows, int pass, const SecondPassColour& colour) {
    blendGlyphRowsPortable(rows, pass, colour);
}

#endif

}  // namespace glsurface
