// Even-odd polygon fill through the stencil buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "util/numeric.h"

namespace glsurface {

struct Surface;

// The exact float bounding box of an outline.
struct PolygonBounds {
    float minX, minY, maxX, maxY;
};

// An OpenGL scissor rectangle: bottom-up rows.
struct ScissorBox {
    std::int32_t x, y, width, height;
};

// Bounding box of the points (x0, y0, x1, y1, ...). False when there are fewer
// than three points or any coordinate is NaN: such an outline draws nothing.
bool polygonBounds(const std::vector<float>& points, PolygonBounds& bounds);

// The whole-pixel scissor box around `bounds` on a surface `surfaceHeight`
// rows high: one column more on the right and one row more above than the
// pixels the outline can touch. Saturates instead of overflowing.
ScissorBox polygonScissorBox(std::int32_t surfaceHeight, const PolygonBounds& bounds);

// `points` holds x0, y0, x1, y1, ... in window pixels. Draws at once.
void fillPolygon(Surface& surface, const std::vector<float>& points, const Rgb& colour);

}  // namespace glsurface
