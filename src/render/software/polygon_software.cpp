// Even-odd polygon fill as the GL path's stencil fill draws it: every
// triangle of a fan from the first point inverts a mark under the pixels it
// covers; then a quad over the exact float bounding box colours the marked
// pixels it covers. Marks and colour stay inside the whole-pixel box around
// the outline (the GL path's scissor), which is left switched off afterwards.
#include <algorithm>
#include <cmath>

#include "render/polygon_geometry.h"
#include "render/software/edge_planes.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"

namespace glsurface {

namespace {

struct Point {
    double x, y;
};

// Sutherland-Hodgman against one side of the guard box: keeps the points
// with sign * (coordinate - limit) <= 0.
int clipSide(const Point* in, int n, Point* out, bool alongX, double limit, double sign) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % n];
        const double da = sign * ((alongX ? a.x : a.y) - limit);
        const double db = sign * ((alongX ? b.x : b.y) - limit);
        if (da <= 0) out[m++] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            const double s = da / (da - db);
            out[m++] = Point{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)};
        }
    }
    return m;
}

}  // namespace

void SoftwareRenderer::fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) {
    PolygonBounds bounds;
    if (!polygonBounds(points, pointCount, bounds)) return;
    drawStats().drawCalls += 2;

    // The polygon's own scissor box replaces the one in force.
    const ScissorRect pixelBox = polygonPixelBox(bounds);
    setScissor(pixelBox);
    const ClipBox clip = clipBox();
    scissorOn_ = false;
    if (clip.empty()) return;

    const std::size_t w = static_cast<std::size_t>(frame_.width);
    if (stencil_.size() < w * static_cast<std::size_t>(frame_.height))
        stencil_.resize(w * static_cast<std::size_t>(frame_.height));
    for (std::int32_t y = clip.top; y < clip.bottom; ++y)
        std::fill_n(stencil_.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(clip.left),
                    static_cast<std::size_t>(clip.right - clip.left), std::uint8_t{0});

    auto toggle = [&](const ConvexOutline& outline) {
        forEachSpan(outline, clip, [&](std::int32_t y, std::int32_t left, std::int32_t right) {
            std::uint8_t* row = stencil_.data() + static_cast<std::size_t>(y) * w;
            for (std::int32_t x = left; x < right; ++x) row[x] ^= 1u;
        });
    };
    auto snap = [](const Point& p) {
        return FixedVertex{snapToFixed(static_cast<float>(p.x)), snapToFixed(static_cast<float>(p.y))};
    };

    const float fw = transform_.width, fh = transform_.height;
    auto inGuard = [&](const Point& p) {
        return p.x >= -kGuardBand && p.x <= fw + kGuardBand && p.y >= -kGuardBand && p.y <= fh + kGuardBand;
    };
    const Point first{transform_.x(points[0]), transform_.y(points[1])};
    for (std::size_t i = 1; i + 1 < pointCount; ++i) {
        Point tri[3] = {first,
                        {transform_.x(points[2 * i]), transform_.y(points[2 * i + 1])},
                        {transform_.x(points[2 * i + 2]), transform_.y(points[2 * i + 3])}};
        bool finite = true;
        for (const Point& p : tri) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        if (!finite) continue;
        if (inGuard(tri[0]) && inGuard(tri[1]) && inGuard(tri[2])) {
            ConvexOutline outline;
            if (triangleOutline(snap(tri[0]), snap(tri[1]), snap(tri[2]), outline)) toggle(outline);
            continue;
        }
        // Cut to the guard box, then fan the piece: its triangles share
        // edges, which the sampling rule gives to exactly one of them.
        Point a[8], b[8];
        int n = 3;
        std::copy(tri, tri + 3, a);
        const double g = kGuardBand;
        n = clipSide(a, n, b, true, -g, -1.0);
        n = clipSide(b, n, a, true, fw + g, 1.0);
        n = clipSide(a, n, b, false, -g, -1.0);
        n = clipSide(b, n, a, false, fh + g, 1.0);
        for (int k = 1; k + 1 < n; ++k) {
            ConvexOutline outline;
            if (triangleOutline(snap(a[0]), snap(a[k]), snap(a[k + 1]), outline)) toggle(outline);
        }
    }

    // The cover quad: marked pixels under the float bounding box.
    const ClipBox cover = rectanglePixels(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, clip);
    const std::uint32_t pixel = opaquePixel(colour);
    for (std::int32_t y = cover.top; y < cover.bottom; ++y) {
        const std::uint8_t* mark = stencil_.data() + static_cast<std::size_t>(y) * w;
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        for (std::int32_t x = cover.left; x < cover.right; ++x)
            if (mark[x] != 0) row[x] = pixel;
    }
}

}  // namespace glsurface
