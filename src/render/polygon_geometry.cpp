/*
 * Computes an outline's exact float bounding box, rejecting outlines that draw nothing, and the
 * whole-pixel box around it.
 */
#include "render/polygon_geometry.h"

#include <cmath>

#include "util/numeric.h"

namespace glsurface {

bool polygonBounds(const float* points, std::size_t pointCount, PolygonBounds& bounds) {
    if (pointCount < 3) return false;
    for (std::size_t i = 0; i < 2 * pointCount; ++i) {
        // A NaN anywhere rejects the outline before any bound is set; infinities pass and widen
        // the box.
        if (std::isnan(points[i])) return false;
    }
    bounds = PolygonBounds{points[0], points[1], points[0], points[1]};
    for (std::size_t i = 1; i < pointCount; ++i) {
        const float x = points[2 * i];
        const float y = points[2 * i + 1];
        if (x < bounds.minX) bounds.minX = x;
        if (x > bounds.maxX) bounds.maxX = x;
        if (y < bounds.minY) bounds.minY = y;
        if (y > bounds.maxY) bounds.maxY = y;
    }
    return true;
}

// Sized from its bottom edge, which is exact; the top saturates first.
PixelRect polygonPixelBox(const PolygonBounds& bounds) {
    const std::int32_t left = floorToInt32(bounds.minX);
    const std::int32_t top = floorToInt32(bounds.minY);
    const std::int32_t right = ceilToInt32(bounds.maxX);
    const std::int32_t bottom = ceilToInt32(bounds.maxY);
    // Example: minY 2.3 and maxY 5.7 give top 2, bottom 6, height 5 and a box top of 1; minX 1.2
    // and maxX 3.8 give left 1 and width 4, so columns 1 to 4.
    const std::int32_t height = saturatingAdd(saturatingSub(bottom, top), 1);
    return PixelRect{left, saturatingSub(bottom, height), saturatingAdd(saturatingSub(right, left), 1), height};
}

}  // namespace glsurface
