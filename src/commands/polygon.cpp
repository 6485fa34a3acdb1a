/*
 * Fills polygons with the even-odd rule in two stencil passes. The first pass draws a triangle fan
 * without writing colour, inverting stencil bit 0 under each triangle. The second pass colours the
 * bounding box only where that bit is set. A scissor box around the outline limits the stencil
 * clear to that area. Degenerate outlines are rejected up front: fewer than three points, or any
 * NaN coordinate.
 */
#include "commands/polygon.h"

#include <cmath>

#include "api/surface.h"
#include "commands/draw_stats.h"
#include "platform/gl.h"

namespace glsurface {

bool polygonBounds(const std::vector<float>& points, PolygonBounds& bounds) {
    // A trailing odd float is ignored.
    const std::size_t pairs = points.size() / 2;
    if (pairs < 3) return false;
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
        if (std::isnan(points[i])) return false;
    }
    // The box is seeded with the first point, then widened by the others.
    bounds = PolygonBounds{points[0], points[1], points[0], points[1]};
    for (std::size_t i = 1; i < pairs; ++i) {
        const float x = points[2 * i];
        const float y = points[2 * i + 1];
        if (x < bounds.minX) bounds.minX = x;
        if (x > bounds.maxX) bounds.maxX = x;
        if (y < bounds.minY) bounds.minY = y;
        if (y > bounds.maxY) bounds.maxY = y;
    }
    return true;
}

ScissorBox polygonScissorBox(std::int32_t surfaceHeight, const PolygonBounds& bounds) {
    const std::int32_t left = floorToInt32(bounds.minX);
    const std::int32_t top = floorToInt32(bounds.minY);
    const std::int32_t right = ceilToInt32(bounds.maxX);
    const std::int32_t bottom = ceilToInt32(bounds.maxY);
    // Example: bounds x 10.2 to 20.7, y 5.5 to 15.1, on a surface 100 rows high, give left 10, top
    // 5, right 21, bottom 16, so the box is x 10, y 100 - 16 = 84, width 12, height 12.
    return ScissorBox{left, saturatingSub(surfaceHeight, bottom), saturatingAdd(saturatingSub(right, left), 1),
                      saturatingAdd(saturatingSub(bottom, top), 1)};
}

namespace {

// Inverts stencil bit 0 under every triangle of a fan from the first point:
// bit 0 ends set exactly on the even-odd interior.
void markInterior(const std::vector<float>& points) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The stencil test always passes; only the stencil operation matters in this pass.
    glStencilFunc(GL_ALWAYS, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    glBegin(GL_TRIANGLE_FAN);
    // Fan triangles share the first point, so each pixel is inverted once per triangle covering
    // it, and odd counts remain set.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) glVertex2f(points[i], points[i + 1]);
    glEnd();
}

// Colours the marked pixels under the exact float bounding box.
void coverMarked(const PolygonBounds& b, const Rgb& colour) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Draws only where bit 0 is set. KEEP leaves the marks in place; the next polygon clears only
    // inside its own box.
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const float rgb[3] = {colour.r, colour.g, colour.b};
    glColor3fv(rgb);
    glBegin(GL_QUADS);
    glVertex2f(b.minX, b.minY);
    glVertex2f(b.maxX, b.minY);
    glVertex2f(b.maxX, b.maxY);
    glVertex2f(b.minX, b.maxY);
    glEnd();
}

}  // namespace

void fillPolygon(Surface& surface, const std::vector<float>& points, const Rgb& colour) {
    PolygonBounds bounds;
    if (!polygonBounds(points, bounds)) return;

    // The stencil is cleared inside the box only, so earlier marks elsewhere stay.
    const ScissorBox box = polygonScissorBox(surface.height, bounds);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
    // glClear honours the scissor, so only the stencil inside the box is cleared.
    glClear(GL_STENCIL_BUFFER_BIT);

    markInterior(points);
    coverMarked(bounds, colour);

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    // Two primitives: the fan and the covering quad.
    drawStats().drawCalls += 2;
}

}  // namespace glsurface
