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

// Bounding box of `pointCount` points (x0, y0, x1, y1, ...). False when
// there are fewer than three points or any coordinate is NaN: such an outline
// draws nothing.
bool polygonBounds(const float* points, std::size_t pointCount, PolygonBounds& bounds);

inline bool polygonBounds(const std::vector<float>& points, PolygonBounds& bounds) {
    return polygonBounds(points.data(), points.size() / 2, bounds);
}

// The whole-pixel box around `bounds`: one column more on the right and one
// row more above than the pixels the outline can touch (the box the GL path's
// stencil fill is measured with). Saturates instead of overflowing.
PixelRect polygonPixelBox(const PolygonBounds& bounds);

}  // namespace glsurface
