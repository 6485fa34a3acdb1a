// A frame in memory that a software renderer draws into and the platform
// presents: one 32-bit word per pixel, 0xAARRGGBB (bytes B, G, R, A in
// memory on the little-endian machines we build for), rows top first.
#pragma once

#include <cstdint>

namespace glsurface {

struct PixelTarget {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;  // pixels from one row to the next, at least width
};

}  // namespace glsurface
