// The two passes of glyph blending, per channel in 8-bit arithmetic with the
// GL path's rounding (measured on llvmpipe for every coverage, destination
// and colour byte):
//   first pass   dst = dst * (255 - coverage) / 255, as the blender's
//                multiply rounds: m = dst * (255 - coverage),
//                (m + (m >> 8) + 128) >> 8;
//   second pass  dst = min(255, dst + coverage * colour / 255), the product
//                rounded to nearest.
#pragma once

#include <cstdint>

namespace glsurface {

inline std::uint32_t takeCoverage(std::uint32_t dst, std::uint32_t coverage) {
    const std::uint32_t m = dst * (255u - coverage);
    return (m + (m >> 8) + 128u) >> 8;
}

// What the second pass adds for each coverage byte, for one colour channel.
struct CoverageTable {
    std::uint8_t add[256];

    void set(std::uint32_t colour) {
        for (std::uint32_t t = 0; t < 256; ++t) add[t] = static_cast<std::uint8_t>((t * colour + 127u) / 255u);
    }
};

inline std::uint32_t addClamped(std::uint32_t dst, std::uint32_t add) {
    const std::uint32_t s = dst + add;
    return s > 255u ? 255u : s;
}

// Both passes for one pixel, one pass at a time: `p` is 0xAARRGGBB.
inline std::uint32_t firstPass(std::uint32_t p, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (takeCoverage((p >> 16) & 0xFFu, r) << 16) | (takeCoverage((p >> 8) & 0xFFu, g) << 8) |
           takeCoverage(p & 0xFFu, b);
}

inline std::uint32_t secondPass(std::uint32_t p, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                const CoverageTable* tables) {
    return 0xFF000000u | (addClamped((p >> 16) & 0xFFu, tables[0].add[r]) << 16) |
           (addClamped((p >> 8) & 0xFFu, tables[1].add[g]) << 8) | addClamped(p & 0xFFu, tables[2].add[b]);
}

}  // namespace glsurface
