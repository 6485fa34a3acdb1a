/*
 * Turns convex outlines of fixed-point vertices into edge functions that are positive at the pixel
 * centres inside, then finds the covered columns of each row. triangleOutline sets a triangle's
 * winding and builds its edges through outlineOf. foldAxisEdges moves axis-aligned edges into the
 * clip rectangle, so only slanted edges remain. outlineSpan intersects those remaining edges with
 * one row inside that clip.
 */
#include "render/software/edge_planes.h"

#include "render/software/window_transform.h"

namespace glsurface {

// Edge a to b gets e(x, y) = c - dcdx*x + dcdy*y, which is zero at both a and b and positive
// inside once the caller has fixed the winding. v must hold at least one vertex.
ConvexOutline outlineOf(const FixedVertex* v, int count) {
    ConvexOutline o;
    o.count = count;
    std::int64_t minY = v[0].y, maxY = v[0].y;
    for (int i = 0; i < count; ++i) {
        const FixedVertex& a = v[i];
        const FixedVertex& b = v[(i + 1) % count];
        EdgePlane& p = o.planes[i];
        p.dcdx = a.y - b.y;
        p.dcdy = a.x - b.x;
        p.c = p.dcdx * a.x - p.dcdy * a.y;
        // Left edges, and bottom edges (horizontal, running towards +x),
        // keep the centres that lie exactly on them.
        if (p.dcdx < 0 || (p.dcdx == 0 && p.dcdy < 0)) ++p.c;
        if (a.y < minY) minY = a.y;
        if (a.y > maxY) maxY = a.y;
    }
    o.top = ceilPixel(minY);
    o.bottom = ceilPixel(maxY) + 1;
    return o;
}

bool triangleOutline(FixedVertex a, FixedVertex b, FixedVertex c, ConvexOutline& out) {
    const std::int64_t area = (a.x - b.x) * (c.y - a.y) - (c.x - a.x) * (a.y - b.y);
    // A zero signed area means the three vertices lie on one line, so there is nothing to fill.
    if (area == 0) return false;
    FixedVertex v[3] = {a, b, c};
    if (area < 0) {  // the other winding: swap the first two
        v[0] = b;
        v[1] = a;
    }
    out = outlineOf(v, 3);
    return true;
}

// An axis-aligned edge gives the same bound in every row or every column, so it narrows clip once
// rather than being tested per row. Bounds are clamped so the rectangle never gets a negative
// size.
ConvexOutline foldAxisEdges(const ConvexOutline& o, PixelRect& clip) {
    std::int32_t left = clip.left, top = clip.top;
    std::int32_t right = clampTo(clip.right(), left, INT32_MAX), bottom = clampTo(clip.bottom(), top, INT32_MAX);
    ConvexOutline rest = o;
    rest.count = 0;
    for (int i = 0; i < o.count; ++i) {
        const EdgePlane& p = o.planes[i];
        if (p.dcdy == 0 && p.dcdx != 0) {
            // Vertical: e(px) = c - dcdx * 256 * px > 0 in every row.
            const std::int64_t b = p.dcdx * kSubpixelOne;
            if (b > 0) {
                // With dcdx = 1 and c = 1000: b = 256 and end = ceilDiv(1000, 256) = 4. Column 3
                // passes (768 < 1000) but column 4 fails (1024).
                const std::int64_t end = ceilDiv(p.c, b);
                if (end < right) right = static_cast<std::int32_t>(end < left ? left : end);
            } else {
                const std::int64_t start = floorDiv(-p.c, -b) + 1;
                if (start > left) left = static_cast<std::int32_t>(start > right ? right : start);
            }
        } else if (p.dcdx == 0 && p.dcdy != 0) {
            // Horizontal: e(py) = c + dcdy * 256 * py > 0 in every column.
            const std::int64_t b = p.dcdy * kSubpixelOne;
            if (b > 0) {
                const std::int64_t start = floorDiv(-p.c, b) + 1;
                if (start > top) top = static_cast<std::int32_t>(start > bottom ? bottom : start);
            } else {
                const std::int64_t end = ceilDiv(p.c, -b);
                if (end < bottom) bottom = static_cast<std::int32_t>(end < top ? top : end);
            }
        } else {
            rest.planes[rest.count++] = p;
        }
    }
    clip = rectFromEdges(left, top, right, bottom);
    return rest;
}

// Narrows [clip.left, clip.right()) edge by edge for row py and stops once the range is empty.
// False means no pixel of the row is covered.
bool outlineSpan(const ConvexOutline& o, std::int32_t py, const PixelRect& clip, std::int32_t& left,
                 std::int32_t& right) {
    std::int64_t lo = clip.left, hi = clip.right();
    for (int i = 0; i < o.count; ++i) {
        const EdgePlane& p = o.planes[i];
        // e(px) = r - b * px > 0
        const std::int64_t r = p.c + p.dcdy * kSubpixelOne * py;
        const std::int64_t b = p.dcdx * kSubpixelOne;
        if (b > 0) {
            const std::int64_t end = ceilDiv(r, b);  // px < r / b
            if (end < hi) hi = end;
        } else if (b < 0) {
            const std::int64_t start = floorDiv(-r, -b) + 1;  // px > -r / -b
            if (start > lo) lo = start;
        } else if (r <= 0) {
            return false;
        }
        if (lo >= hi) return false;
    }
    left = static_cast<std::int32_t>(lo);
    right = static_cast<std::int32_t>(hi);
    return true;
}

}  // namespace glsurface
