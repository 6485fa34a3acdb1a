// The geometry of a polygon record that every renderer shares: its exact
// bounding box and the whole-pixel box around what it can touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/renderer.h"

namespace glsurface {

// The exact float bounding box of an outline.
struct PolygonBounds {
    float minX, minY, maxX, maxY;
};

// An OpenGL scissor rectangle: bottom-up rows.
struct ScissorBox {
    std::int32_t x, y, width, height;
};

// Bounding box of `pointCount` points (x0, y0, x1, y1, ...). False when
// there are fewer than three points or any coordinate is NaN: such an outline
// draws nothing.
bool polygonBounds(const float* points, std::size_t pointCount, PolygonBounds& bounds);

inline bool polygonBounds(const std::vector<float>& points, PolygonBounds& bounds) {
    return polygonBounds(points.data(), points.size() / 2, bounds);
}

// The whole-pixel box around `bounds`, rows from the top: one column more on
// the right and one row more above than the pixels the outline can touch.
// Saturates instead of overflowing.
ScissorRect polygonPixelBox(const PolygonBounds& bounds);

// The same box as OpenGL scissor rectangle on a surface `surfaceHeight` rows high.
ScissorBox polygonScissorBox(std::int32_t surfaceHeight, const PolygonBounds& bounds);

}  // namespace glsurface
