// Even-odd polygon fill through the stencil buffer.
#pragma once

#include <vector>

#include "util/numeric.h"

namespace glsurface {

struct Surface;

// `points` holds x0, y0, x1, y1, ... in window pixels. Draws at once.
void fillPolygon(Surface& surface, const std::vector<float>& points, const Rgb& colour);

}  // namespace glsurface
