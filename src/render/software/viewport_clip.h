// Lines and triangles that reach outside the frame are cut to it before they
// are rasterised, as the GL path's vertex pipeline cuts them: in clip
// coordinates, one side at a time (right, left, top, bottom), with new
// vertices interpolated in single precision and taken to the window by a
// plain multiply and add (only vertices that need no cutting go through the
// fused transform). The cut moves an outline's edges by float round-off,
// which decides pixels whose centres lie exactly on an edge.
#pragma once

#include "render/software/window_transform.h"

namespace glsurface {

// A vertex in clip coordinates (w = 1) and its window position.
struct ClipVertex {
    float cx = 0.0f, cy = 0.0f;
    float wx = 0.0f, wy = 0.0f;
};

inline ClipVertex clipVertex(const WindowTransform& t, float x, float y) {
    ClipVertex v;
    v.cx = t.ndcX(x);
    v.cy = t.ndcY(y);
    v.wx = std::fma(v.cx, t.halfWidth, t.halfWidth);
    v.wy = std::fma(v.cy, -t.halfHeight, t.halfHeight);
    return v;
}

// Bit k set: the vertex lies outside side k.
unsigned outsideMask(const ClipVertex& v);

// Cuts the line a-b to the frame; false when nothing of it is left.
bool clipLine(const WindowTransform& t, ClipVertex& a, ClipVertex& b);

// Cuts a triangle to the frame: writes the polygon left (at most 7 vertices)
// and returns its vertex count (below 3: nothing left).
constexpr int kMaxClippedVertices = 8;
int clipTriangle(const WindowTransform& t, const ClipVertex* in, ClipVertex* out);

}  // namespace glsurface
