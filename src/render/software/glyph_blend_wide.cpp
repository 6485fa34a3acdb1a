#include "render/software/glyph_blend_wide.h"

#include <atomic>
#include <cstring>

namespace glsurface {

namespace {
std::atomic<bool> allowed{true};
}  // namespace

void allowWideGlyphBlends(bool allow) { allowed.store(allow, std::memory_order_relaxed); }

#if defined(__GNUC__) && defined(__x86_64__)

namespace {

typedef std::uint8_t FourPixels __attribute__((vector_size(16)));
typedef std::uint16_t WideLanes __attribute__((vector_size(32)));
typedef int MaskWords __attribute__((vector_size(16)));

#define GLSURFACE_WIDE __attribute__((target("avx2")))

bool processorHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

GLSURFACE_WIDE inline WideLanes load(const std::uint32_t* p) {
    FourPixels b;
    std::memcpy(&b, p, 16);
    return __builtin_convertvector(b, WideLanes);
}

// Every lane holds 0 to 255: the low bytes are the result.
GLSURFACE_WIDE inline void store(std::uint32_t* p, WideLanes v) {
    const FourPixels b = __builtin_convertvector(v, FourPixels);
    std::memcpy(p, &b, 16);
}

// blenderProduct and nearestProduct of pixel_format.h, lane by lane.
GLSURFACE_WIDE inline WideLanes firstPass(WideLanes d, WideLanes t) {
    const WideLanes m = d * (255 - t);
    return (m + (m >> 8) + 128) >> 8;
}

GLSURFACE_WIDE inline WideLanes secondPass(WideLanes d, WideLanes t, WideLanes colour) {
    const WideLanes y = t * colour + 127;
    const WideLanes sum = d + ((y + 1 + (y >> 8)) >> 8);
    return sum > 255 ? WideLanes{} + 255 : sum;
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
    const MaskWords mask = MaskWords{0, 1, 2, 3} < MaskWords{} + rest;
    const MaskWords d = __builtin_ia32_maskloadd(reinterpret_cast<const MaskWords*>(dst + i), mask);
    const MaskWords t = __builtin_ia32_maskloadd(reinterpret_cast<const MaskWords*>(texel + i), mask);
    const WideLanes out = blend(__builtin_convertvector(reinterpret_cast<FourPixels>(d), WideLanes),
                                __builtin_convertvector(reinterpret_cast<FourPixels>(t), WideLanes));
    __builtin_ia32_maskstored(reinterpret_cast<MaskWords*>(dst + i), mask,
                              reinterpret_cast<MaskWords>(__builtin_convertvector(out, FourPixels)));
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
