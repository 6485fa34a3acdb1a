// A test pattern for frames in memory: it differs along both axes and in
// every channel, so a flipped, shifted, swizzled or stale frame shows.
#pragma once

#include <cstdint>

#include "platform/pixel_target.h"

namespace glsurface::test {

// The pattern's colour at column x, row y from the top, as 0xRRGGBB;
// `seed` tells frames apart.
std::uint32_t patternAt(int x, int y, std::uint32_t seed);

// Fills every pixel of `target` with the opaque pattern of `seed`.
void fillWithPattern(const PixelTarget& target, std::uint32_t seed);

}  // namespace glsurface::test
