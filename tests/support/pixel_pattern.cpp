/*
 * Computes the test pattern's colour at each pixel from its coordinates and seed, and writes it,
 * opaque, into a target row by row, where rows are stride pixels apart.
 */
#include "support/pixel_pattern.h"

#include <cstddef>

namespace glsurface::test {

std::uint32_t patternAt(int x, int y, std::uint32_t seed) {
    // Each channel wraps at 256: x = 40 with seed 0 gives red 280 & 0xFF = 24.
    const std::uint32_t r = (static_cast<std::uint32_t>(x) * 7 + seed) & 0xFF;
    const std::uint32_t g = (static_cast<std::uint32_t>(y) * 5 + seed * 3) & 0xFF;
    const std::uint32_t b = (static_cast<std::uint32_t>(x + y) * 3 + seed * 11) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

void fillWithPattern(const PixelTarget& target, std::uint32_t seed) {
    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::size_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x) row[x] = 0xFF000000u | patternAt(x, y, seed);
    }
}

}  // namespace glsurface::test
