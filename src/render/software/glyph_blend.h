// The two passes of glyph blending, per channel in 8-bit arithmetic with the
// GL path's rounding (measured on llvmpipe for every coverage, destination
// and colour byte):
//   first pass   dst = dst * (255 - coverage) / 255, as the blender's
//                multiply rounds it (blenderProduct, pixel_format.h);
//   second pass  dst = min(255, dst + coverage * colour / 255), the product
//                rounded to nearest (nearestProduct).
// Coverage comes as a word laid out like a pixel (0x00RRGGBB), so one pixel
// and its texel line up byte for byte; two pixels are done at once, each
// channel in a 16-bit lane (every intermediate fits), with GCC's vector
// types where the compiler has them and one channel at a time elsewhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/software/pixel_format.h"  // blenderProduct, nearestProduct

namespace glsurface {

// The colour of a glyph quad as the second pass needs it.
struct GlyphColour {
    std::uint32_t r = 0, g = 0, b = 0;
};

#if defined(__GNUC__)

typedef std::uint8_t GlyphBytes __attribute__((vector_size(16)));
typedef std::uint16_t GlyphLanes __attribute__((vector_size(16)));
typedef std::uint64_t GlyphWords __attribute__((vector_size(16)));

// Bytes of two vectors picked by constant indices (0-15 the first, 16-31 the
// second): GCC and clang spell the built-in differently.
#if defined(__clang__)
#define GLSURFACE_SHUFFLE_BYTES(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define GLSURFACE_SHUFFLE_BYTES(a, b, ...) __builtin_shuffle(a, b, GlyphBytes{__VA_ARGS__})
#endif

// Eight bytes to eight 16-bit lanes: interleaved with zeros (one unpack).
inline GlyphLanes widenPair(std::uint64_t v) {
    const GlyphBytes b = reinterpret_cast<GlyphBytes>(GlyphWords{v, 0});
    const GlyphBytes z = {};
    return reinterpret_cast<GlyphLanes>(
        GLSURFACE_SHUFFLE_BYTES(b, z, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

// Back: lanes hold 0 to 255, so the low byte of each. One saturating pack
// where the target has it; elsewhere each half squeezed in a 64-bit word.
inline std::uint64_t narrowPair(GlyphLanes v) {
#if defined(__SSE2__)
    typedef short SignedLanes __attribute__((vector_size(16)));
    const SignedLanes s = reinterpret_cast<SignedLanes>(v);
    return reinterpret_cast<GlyphWords>(__builtin_ia32_packuswb128(s, s))[0];
#else
    const GlyphWords w = reinterpret_cast<GlyphWords>(v);
    auto squeeze = [](std::uint64_t x) {
        x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
        return (x | (x >> 16)) & 0x00000000FFFFFFFFull;
    };
    return squeeze(w[0]) | (squeeze(w[1]) << 32);
#endif
}

// Four pixels at once: the low and high halves of 16 bytes, packed together.
inline GlyphLanes lowLanes(GlyphBytes b) {
    return reinterpret_cast<GlyphLanes>(
        GLSURFACE_SHUFFLE_BYTES(b, GlyphBytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline GlyphLanes highLanes(GlyphBytes b) {
    return reinterpret_cast<GlyphLanes>(
        GLSURFACE_SHUFFLE_BYTES(b, GlyphBytes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}
inline GlyphBytes packLanes(GlyphLanes low, GlyphLanes high) {
#if defined(__SSE2__)
    typedef short SignedLanes __attribute__((vector_size(16)));
    return reinterpret_cast<GlyphBytes>(
        __builtin_ia32_packuswb128(reinterpret_cast<SignedLanes>(low), reinterpret_cast<SignedLanes>(high)));
#else
    return reinterpret_cast<GlyphBytes>(GlyphWords{narrowPair(low), narrowPair(high)});
#endif
}

inline GlyphLanes firstPassLanes(GlyphLanes d, GlyphLanes t) { return blenderProduct(d, 255 - t); }

// Two pixels of the first pass (alpha lanes see coverage 0 and stay 255).
inline std::uint64_t firstPassPair(std::uint64_t dst, std::uint64_t coverage) {
    return narrowPair(firstPassLanes(widenPair(dst), widenPair(coverage)));
}

inline void firstPassFour(std::uint32_t* dst, const std::uint32_t* texel) {
    GlyphBytes d, t;
    std::memcpy(&d, dst, 16);
    std::memcpy(&t, texel, 16);
    const GlyphBytes r = packLanes(firstPassLanes(lowLanes(d), lowLanes(t)), firstPassLanes(highLanes(d), highLanes(t)));
    std::memcpy(dst, &r, 16);
}

struct SecondPassColour {
    GlyphLanes lanes;
    explicit SecondPassColour(const GlyphColour& c) {
        const std::uint16_t b = static_cast<std::uint16_t>(c.b), g = static_cast<std::uint16_t>(c.g),
                            r = static_cast<std::uint16_t>(c.r);
        lanes = GlyphLanes{b, g, r, 0, b, g, r, 0};
    }
};

// Two pixels of the second pass: the rounded product, then a saturating add.
inline GlyphLanes secondPassLanes(GlyphLanes d, GlyphLanes t, const SecondPassColour& colour) {
    const GlyphLanes sum = d + nearestProduct(t, colour.lanes);
    return sum > 255 ? GlyphLanes{} + 255 : sum;
}

inline std::uint64_t secondPassPair(std::uint64_t dst, std::uint64_t coverage, const SecondPassColour& colour) {
    return narrowPair(secondPassLanes(widenPair(dst), widenPair(coverage), colour));
}

inline void secondPassFour(std::uint32_t* dst, const std::uint32_t* texel, const SecondPassColour& colour) {
    GlyphBytes d, t;
    std::memcpy(&d, dst, 16);
    std::memcpy(&t, texel, 16);
    const GlyphBytes r = packLanes(secondPassLanes(lowLanes(d), lowLanes(t), colour),
                                   secondPassLanes(highLanes(d), highLanes(t), colour));
    std::memcpy(dst, &r, 16);
}

// Both passes of one quad over four pixels, where no other quad's ink lies
// under them: the first pass's lanes go straight into the second.
inline void bothPassesFour(std::uint32_t* dst, const std::uint32_t* texel, const SecondPassColour& colour) {
    GlyphBytes d, t;
    std::memcpy(&d, dst, 16);
    std::memcpy(&t, texel, 16);
    const GlyphLanes tl = lowLanes(t), th = highLanes(t);
    const GlyphBytes r = packLanes(secondPassLanes(firstPassLanes(lowLanes(d), tl), tl, colour),
                                   secondPassLanes(firstPassLanes(highLanes(d), th), th, colour));
    std::memcpy(dst, &r, 16);
}

#else

inline std::uint64_t firstPassPair(std::uint64_t dst, std::uint64_t coverage) {
    std::uint64_t out = 0;
    for (int shift = 0; shift < 64; shift += 8) {
        const std::uint32_t d = static_cast<std::uint32_t>(dst >> shift) & 0xFFu;
        const std::uint32_t t = static_cast<std::uint32_t>(coverage >> shift) & 0xFFu;
        out |= static_cast<std::uint64_t>(blenderProduct(d, 255u - t)) << shift;
    }
    return out;
}

struct SecondPassColour {
    std::uint32_t lane[8];
    explicit SecondPassColour(const GlyphColour& c) : lane{c.b, c.g, c.r, 0, c.b, c.g, c.r, 0} {}
};

inline std::uint64_t secondPassPair(std::uint64_t dst, std::uint64_t coverage, const SecondPassColour& colour) {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) {
        const int shift = 8 * i;
        const std::uint32_t t = static_cast<std::uint32_t>(coverage >> shift) & 0xFFu;
        const std::uint32_t s = (static_cast<std::uint32_t>(dst >> shift) & 0xFFu) + nearestProduct(t, colour.lane[i]);
        out |= static_cast<std::uint64_t>(s > 255u ? 255u : s) << shift;
    }
    return out;
}

#endif

#if !defined(__GNUC__)
inline void firstPassFour(std::uint32_t* dst, const std::uint32_t* texel) {
    for (int h = 0; h < 4; h += 2) {
        std::uint64_t d, t;
        std::memcpy(&d, dst + h, 8);
        std::memcpy(&t, texel + h, 8);
        d = firstPassPair(d, t);
        std::memcpy(dst + h, &d, 8);
    }
}
inline void secondPassFour(std::uint32_t* dst, const std::uint32_t* texel, const SecondPassColour& colour) {
    for (int h = 0; h < 4; h += 2) {
        std::uint64_t d, t;
        std::memcpy(&d, dst + h, 8);
        std::memcpy(&t, texel + h, 8);
        d = secondPassPair(d, t, colour);
        std::memcpy(dst + h, &d, 8);
    }
}
inline void bothPassesFour(std::uint32_t* dst, const std::uint32_t* texel, const SecondPassColour& colour) {
    for (int h = 0; h < 4; h += 2) {
        std::uint64_t d, t;
        std::memcpy(&d, dst + h, 8);
        std::memcpy(&t, texel + h, 8);
        d = secondPassPair(firstPassPair(d, t), t, colour);
        std::memcpy(dst + h, &d, 8);
    }
}
#endif

// One pixel of either pass, through the pair code.
inline std::uint32_t firstPassPixel(std::uint32_t dst, std::uint32_t coverage) {
    return static_cast<std::uint32_t>(firstPassPair(dst, coverage));
}
inline std::uint32_t secondPassPixel(std::uint32_t dst, std::uint32_t coverage, const SecondPassColour& colour) {
    return static_cast<std::uint32_t>(secondPassPair(dst, coverage, colour));
}

// Both passes over one row of a glyph drawn at its raster size: `texel`
// points at the coverage words of the row. Blank texels go through the same
// arithmetic (which leaves their pixels as they are): a branch on them
// mispredicts more often than the work it would save.
inline void firstPassRow(std::uint32_t* dst, const std::uint32_t* texel, std::int32_t n) {
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) firstPassFour(dst + i, texel + i);
    for (; i + 2 <= n; i += 2) {
        std::uint64_t t;
        std::memcpy(&t, texel + i, 8);
        std::uint64_t d;
        std::memcpy(&d, dst + i, 8);
        d = firstPassPair(d, t);
        std::memcpy(dst + i, &d, 8);
    }
    if (i < n) dst[i] = firstPassPixel(dst[i], texel[i]);
}

inline void secondPassRow(std::uint32_t* dst, const std::uint32_t* texel, std::int32_t n,
                          const SecondPassColour& colour) {
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) secondPassFour(dst + i, texel + i, colour);
    for (; i + 2 <= n; i += 2) {
        std::uint64_t t;
        std::memcpy(&t, texel + i, 8);
        std::uint64_t d;
        std::memcpy(&d, dst + i, 8);
        d = secondPassPair(d, t, colour);
        std::memcpy(dst + i, &d, 8);
    }
    if (i < n) dst[i] = secondPassPixel(dst[i], texel[i], colour);
}

// Both passes of one quad over a row, pixel by pixel: the same bytes as the
// two rows one after the other.
inline void bothPassesRow(std::uint32_t* dst, const std::uint32_t* texel, std::int32_t n,
                          const SecondPassColour& colour) {
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) bothPassesFour(dst + i, texel + i, colour);
    for (; i < n; ++i) dst[i] = secondPassPixel(firstPassPixel(dst[i], texel[i]), texel[i], colour);
}

}  // namespace glsurface
