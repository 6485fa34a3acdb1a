// The one integer rectangle of the render seam and of the renderers: whole
// window pixels, rows counted from the top like every coordinate above the
// seam. A renderer with rows counted otherwise (OpenGL's scissor) converts
// at its own edge.
#pragma once

#include <cstdint>

#include "util/numeric.h"

namespace glsurface {

// Columns [left, left + width), rows [top, top + height); empty when either
// size is 0 or below. The far edges are 64-bit, so they never overflow.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::int64_t right() const { return std::int64_t{left} + width; }
    std::int64_t bottom() const { return std::int64_t{top} + height; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// The rectangle between the edges, empty (of size 0) where right <= left or
// bottom <= top; sizes saturate at the int32 range.
inline PixelRect rectFromEdges(std::int32_t left, std::int32_t top, std::int64_t right, std::int64_t bottom) {
    return PixelRect{left, top, clampTo(right - left, 0, INT32_MAX), clampTo(bottom - top, 0, INT32_MAX)};
}

// The pixels in both; empty (of size 0) when they share none.
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const std::int32_t left = a.left > b.left ? a.left : b.left;
    const std::int32_t top = a.top > b.top ? a.top : b.top;
    const std::int64_t right = a.right() < b.right() ? a.right() : b.right();
    const std::int64_t bottom = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    return rectFromEdges(left, top, right, bottom);
}

}  // namespace glsurface
