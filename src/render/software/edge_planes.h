// Convex outlines (triangles and the four-sided shapes lines become) as edge
// planes in 1/256-pixel fixed point, and their pixels as one span per row.
//
// An edge from vertex i to vertex i + 1 gives e(px, py) = c + dcdy * 256 * py
// - dcdx * 256 * px at pixel (px, py); a pixel is inside when every e is
// positive. The outline runs so that its inside is positive, and c is raised
// by one on left edges and on horizontal bottom edges: a centre exactly on a
// left or bottom edge is inside, on a right or top edge outside. This is the
// sampling rule measured on the GL path (rows counted from the top), so both
// renderers pick the same pixels.
#pragma once

#include <cstdint>

#include "render/pixel_rect.h"

namespace glsurface {

struct FixedVertex {
    std::int64_t x = 0, y = 0;  // 1/256 pixel, pixel centres on whole pixels
};

struct EdgePlane {
    std::int64_t c = 0;
    std::int64_t dcdx = 0;  // in 1/256 pixel
    std::int64_t dcdy = 0;
};

constexpr int kMaxOutlineVertices = 4;

struct ConvexOutline {
    EdgePlane planes[kMaxOutlineVertices];
    int count = 0;
    // Rows that can hold a pixel of the outline, [top, bottom).
    std::int64_t top = 0, bottom = 0;
};

// floor(a / b) and ceil(a / b) for b > 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Edge planes of `count` vertices in order (inside positive).
ConvexOutline outlineOf(const FixedVertex* v, int count);

// A triangle in either winding; false when its fixed-point area is zero
// (nothing to draw).
bool triangleOutline(FixedVertex a, FixedVertex b, FixedVertex c, ConvexOutline& out);

// The columns [left, right) of row `py` inside the outline and the clip box;
// false when there are none.
bool outlineSpan(const ConvexOutline& o, std::int32_t py, const PixelRect& clip, std::int32_t& left,
                 std::int32_t& right);

// The same outline with its vertical and horizontal edges folded into the
// clip box (they bound every row, or every column, alike) and left out of the
// planes tested per row: an axis-aligned line becomes a plain box.
ConvexOutline foldAxisEdges(const ConvexOutline& o, PixelRect& clip);

// Calls span(row, left, right) for every non-empty row of the outline inside `clip`.
template <typename Span>
void forEachSpan(const ConvexOutline& outline, const PixelRect& clipIn, Span span) {
    PixelRect clip = clipIn;
    const ConvexOutline o = foldAxisEdges(outline, clip);
    if (clip.empty()) return;
    const std::int64_t top = o.top > clip.top ? o.top : clip.top;
    const std::int64_t bottom = o.bottom < clip.bottom() ? o.bottom : clip.bottom();
    if (o.count == 0) {
        const std::int32_t right = static_cast<std::int32_t>(clip.right());
        for (std::int64_t y = top; y < bottom; ++y) span(static_cast<std::int32_t>(y), clip.left, right);
        return;
    }
    for (std::int64_t y = top; y < bottom; ++y) {
        std::int32_t left = 0, right = 0;
        if (outlineSpan(o, static_cast<std::int32_t>(y), clip, left, right)) span(static_cast<std::int32_t>(y), left, right);
    }
}

}  // namespace glsurface
