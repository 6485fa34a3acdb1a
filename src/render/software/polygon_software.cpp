// Even-odd polygon fill as the GL path's stencil fill draws it: every
// triangle of a fan from the first point inverts a mark under the pixels it
// covers; then a quad over the exact float bounding box colours the marked
// pixels it covers. Marks and colour stay inside the whole-pixel box around
// the outline (the GL path's scissor for the fill, in place of any box in force).
#include <algorithm>
#include <cmath>

#include "render/polygon_geometry.h"
#include "render/software/edge_planes.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"
#include "render/software/viewport_clip.h"

namespace glsurface {

void SoftwareRenderer::fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) {
    resolveClear();
    PolygonBounds bounds;
    if (!polygonBounds(points, pointCount, bounds)) return;
    const PixelRect clip = intersect(frameRect(), polygonPixelBox(bounds));
    if (clip.empty()) return;

    const std::size_t w = static_cast<std::size_t>(frame_.width);
    if (stencil_.size() < w * static_cast<std::size_t>(frame_.height))
        stencil_.resize(w * static_cast<std::size_t>(frame_.height));
    for (std::int32_t y = clip.top; y < clip.bottom(); ++y)
        std::fill_n(stencil_.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(clip.left),
                    static_cast<std::size_t>(clip.width), std::uint8_t{0});

    auto toggle = [&](const ConvexOutline& outline) {
        forEachSpan(outline, clip, [&](std::int32_t y, std::int32_t left, std::int32_t right) {
            std::uint8_t* row = stencil_.data() + static_cast<std::size_t>(y) * w;
            for (std::int32_t x = left; x < right; ++x) row[x] ^= 1u;
        });
    };
    auto snap = [](const ClipVertex& v) { return FixedVertex{snapToFixed(v.wx), snapToFixed(v.wy)}; };
    const ClipVertex first = clipVertex(transform_, points[0], points[1]);
    for (std::size_t i = 1; i + 1 < pointCount; ++i) {
        const ClipVertex tri[3] = {first, clipVertex(transform_, points[2 * i], points[2 * i + 1]),
                                   clipVertex(transform_, points[2 * i + 2], points[2 * i + 3])};
        if ((outsideMask(tri[0]) | outsideMask(tri[1]) | outsideMask(tri[2])) == 0) {
            ConvexOutline outline;
            if (triangleOutline(snap(tri[0]), snap(tri[1]), snap(tri[2]), outline)) toggle(outline);
            continue;
        }
        // The piece inside the frame, as a fan: its triangles share edges,
        // which the sampling rule gives to exactly one of them.
        ClipVertex piece[kMaxClippedVertices];
        const int n = clipTriangle(transform_, tri, piece);
        for (int k = 2; k < n; ++k) {
            ConvexOutline outline;
            if (triangleOutline(snap(piece[k - 1]), snap(piece[k]), snap(piece[0]), outline)) toggle(outline);
        }
    }

    // The cover quad: marked pixels under the float bounding box.
    const PixelRect cover = rectanglePixels(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, clip);
    const std::uint32_t pixel = opaquePixel(colour);
    const std::int32_t coverRight = static_cast<std::int32_t>(cover.right());
    for (std::int32_t y = cover.top; y < cover.bottom(); ++y) {
        if (!runs_.holdsRow(y)) continue;  // a row a kept frame does not draw
        const std::uint8_t* mark = stencil_.data() + static_cast<std::size_t>(y) * w;
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        for (std::int32_t x = cover.left; x < coverRight; ++x)
            if (mark[x] != 0) row[x] = pixel;
    }
}

}  // namespace glsurface
