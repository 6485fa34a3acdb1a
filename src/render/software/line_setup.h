// A line of the GL path as the four-sided outline its rasteriser fills: the
// width rounded to whole pixels and spread across the minor axis, the ends
// cut where a "diamond exit" rule says the end pixels start and stop (so a
// one-pixel line through pixel centres covers its first pixel, not its last).
#pragma once

#include "render/software/edge_planes.h"

namespace glsurface {

// `x1`..`y2` are window positions (already through WindowTransform, within
// the guard band); `width` is the line width in force. False when the line
// has no length.
bool lineOutline(float x1, float y1, float x2, float y2, float width, ConvexOutline& out);

}  // namespace glsurface
