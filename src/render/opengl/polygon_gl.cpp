// Even-odd polygon fill through the stencil buffer.
#include "render/opengl/opengl_renderer.h"
#include "render/polygon_geometry.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// Inverts stencil bit 0 under every triangle of a fan from the first point:
// bit 0 ends set exactly on the even-odd interior.
void markInterior(const float* points, std::size_t pointCount) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    glBegin(GL_TRIANGLE_FAN);
    for (std::size_t i = 0; i < pointCount; ++i) glVertex2f(points[2 * i], points[2 * i + 1]);
    glEnd();
}

// Colours the marked pixels under the exact float bounding box.
void coverMarked(const PolygonBounds& b, std::int32_t colour) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const Rgb c = unpackColour(colour);
    const float rgb[3] = {c.r, c.g, c.b};
    glColor3fv(rgb);
    glBegin(GL_QUADS);
    glVertex2f(b.minX, b.minY);
    glVertex2f(b.maxX, b.minY);
    glVertex2f(b.maxX, b.maxY);
    glVertex2f(b.minX, b.maxY);
    glEnd();
}

}  // namespace

void OpenGlRenderer::fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) {
    PolygonBounds bounds;
    if (!polygonBounds(points, pointCount, bounds)) return;

    // The stencil is cleared inside the box only, so earlier marks elsewhere stay.
    glEnable(GL_SCISSOR_TEST);
    scissorRows(polygonPixelBox(bounds));
    glClear(GL_STENCIL_BUFFER_BIT);

    markInterior(points, pointCount);
    coverMarked(bounds, colour);

    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace glsurface
