#include "api/offscreen.h"

#include "api/surface.h"
#include "stream/stream_reader.h"
#include "commands/interpreter.h"
#include "platform/window.h"

namespace glsurface {

namespace {

// Runs the frame phases on a temporary offscreen surface and hands the
// finished back buffer to `read` before everything is released.
template <typename Read>
bool withOffscreenFrame(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                        const OffscreenOptions& options, Read read) {
    Surface probe;
    probe.powerOfTwoText = options.powerOfTwoText;
    if (!createSurfaceWindow(probe, 0, atLeastOne(width), atLeastOne(height), false)) return false;
    const std::uint64_t n = streamLength(stream, length);
    beginFrame(probe, options.background);
    prepareGlyphs(probe, stream, n);
    executeCommands(probe, stream, n);
    glFinish();
    read(probe);
    releaseSurfaceObjects(probe);
    return true;
}

}  // namespace

bool renderOffscreen(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                     const OffscreenOptions& options, FrameImage& out) {
    return withOffscreenFrame(stream, length, width, height, options, [&](Surface& s) {
        out.width = s.width;
        out.height = s.height;
        out.rgba.assign(static_cast<std::size_t>(s.width) * s.height * 4, 0);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        // OpenGL rows run bottom-up; hosts count from the top.
        for (std::int32_t y = 0; y < s.height / 2; ++y) {
            std::uint8_t* a = &out.rgba[static_cast<std::size_t>(y) * s.width * 4];
            std::uint8_t* b = &out.rgba[static_cast<std::size_t>(s.height - 1 - y) * s.width * 4];
            std::copy(a, a + row.size(), row.data());
            std::copy(b, b + row.size(), a);
            std::copy(row.data(), row.data() + row.size(), b);
        }
    });
}

bool maxOffscreenSize(std::int32_t& width, std::int32_t& height) {
    std::int32_t surfaceWidth = 0, surfaceHeight = 0;
    if (!platform::maxOffscreenSurfaceSize(surfaceWidth, surfaceHeight)) return false;
    // GL's limit needs a current context: a 1x1 surface of the same kind.
    Surface probe;
    if (!createSurfaceWindow(probe, 0, 1, 1, false)) return false;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    releaseSurfaceObjects(probe);
    width = viewport[0] > 0 && viewport[0] < surfaceWidth ? viewport[0] : surfaceWidth;
    height = viewport[1] > 0 && viewport[1] < surfaceHeight ? viewport[1] : surfaceHeight;
    return true;
}

std::uint32_t probePixel(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                         std::int32_t x, std::int32_t y, bool& ok) {
    std::uint32_t result = 0;
    ok = withOffscreenFrame(stream, length, width, height, OffscreenOptions{}, [&](Surface& s) {
        std::uint8_t px[4] = {0, 0, 0, 0};
        // Rows from the top for the host, from the bottom for OpenGL.
        const std::int64_t row = static_cast<std::int64_t>(s.height) - y - 1;
        const GLint glRow = row < INT32_MIN ? INT32_MIN : row > INT32_MAX ? INT32_MAX : static_cast<GLint>(row);
        glReadPixels(x, glRow, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        result = (std::uint32_t(px[3]) << 24) | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
    });
    return result;
}

}  // namespace glsurface
