#include "render/opengl/opengl_renderer.h"

#include <algorithm>
#include <utility>

#include "platform/window.h"
#include "util/colour.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

void setColour(std::int32_t packed) {
    const Rgb c = unpackColour(packed);
    const float rgb[3] = {c.r, c.g, c.b};
    glColor3fv(rgb);
}

}  // namespace

// Makes the context current if needed, sets the pixel-exact top-down
// projection and the blend baseline, and clears.
void OpenGlRenderer::beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) {
    platform::makeCurrentIfNeeded(platform_);
    boundTexture_ = 0;
    height_ = height;

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (hasColour(background)) {
        const Rgb c = unpackColour(background);
        glClearColor(c.r, c.g, c.b, 1.0f);
    } else {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT);
}

void OpenGlRenderer::drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) {
    setColour(colour);
    glLineWidth(width);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void OpenGlRenderer::drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                                   std::int32_t borderColour, float borderWidth) {
    const float right = x + width;
    const float bottom = y + height;
    if (hasColour(fillColour)) {
        setColour(fillColour);
        glBegin(GL_QUADS);
        glVertex2f(x, y);
        glVertex2f(right, y);
        glVertex2f(right, bottom);
        glVertex2f(x, bottom);
        glEnd();
    }
    if (hasColour(borderColour)) {
        setColour(borderColour);
        glLineWidth(borderWidth);
        glBegin(GL_LINE_LOOP);
        glVertex2f(x + 0.5f, y + 0.5f);
        glVertex2f(right - 0.5f, y + 0.5f);
        glVertex2f(right - 0.5f, bottom - 0.5f);
        glVertex2f(x + 0.5f, bottom - 0.5f);
        glEnd();
    }
}

// The box with OpenGL's rows, counted from the bottom: its lowest row is
// the frame's height less the box's bottom edge (saturating).
void OpenGlRenderer::scissorRows(const PixelRect& box) {
    const std::int64_t row = std::int64_t{height_} - box.bottom();
    glScissor(box.left, clampTo(row, INT32_MIN, INT32_MAX), box.width, box.height);
}

void OpenGlRenderer::setScissor(const PixelRect& box) {
    glEnable(GL_SCISSOR_TEST);
    scissorRows(box);
}

void OpenGlRenderer::clearScissor() { glDisable(GL_SCISSOR_TEST); }

// GL's viewport limit, asked in the surface's own context.
void OpenGlRenderer::largestFrame(std::int32_t& width, std::int32_t& height) {
    platform::makeCurrentIfNeeded(platform_);
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    width = dims[0] > 0 ? dims[0] : INT32_MAX;
    height = dims[1] > 0 ? dims[1] : INT32_MAX;
}

// OpenGL reads rows from the bottom: the block comes in upside down and is
// turned over in place, converted to the order asked for on the way.
void OpenGlRenderer::readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                                std::uint8_t* out, std::size_t rowBytes, PixelOrder order) {
    if (width <= 0 || height <= 0) return;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::int64_t lowest = static_cast<std::int64_t>(height_) - top - height;
    if (rowBytes % 4 == 0) {
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowBytes / 4));
        glReadPixels(x, clampTo(lowest, INT32_MIN, INT32_MAX), width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    } else {
        // Rows a whole number of pixels apart cannot be asked for: one at a time.
        for (std::int32_t i = 0; i < height; ++i) {
            glReadPixels(x, clampTo(lowest + i, INT32_MIN, INT32_MAX), width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         out + static_cast<std::size_t>(i) * rowBytes);
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (std::int32_t y = 0; y < height / 2; ++y) {
        std::uint8_t* a = out + static_cast<std::size_t>(y) * rowBytes;
        std::swap_ranges(a, a + bytes, out + static_cast<std::size_t>(height - 1 - y) * rowBytes);
    }
    if (order == PixelOrder::Rgba) return;
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* p = out + static_cast<std::size_t>(y) * rowBytes;
        for (std::int32_t i = 0; i < width; ++i, p += 4) {
            std::swap(p[0], p[2]);
            p[3] = 255;
        }
    }
}

}  // namespace glsurface
