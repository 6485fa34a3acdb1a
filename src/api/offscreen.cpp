/*
 * Draws a command stream on a temporary offscreen surface and reads the result back.
 * withOffscreenFrame creates the surface at the requested size, with each side at least 1. It then
 * draws the frame and passes the surface to a caller-supplied reader. A scope guard releases
 * everything afterwards, even when a throw escapes. renderOffscreen copies the whole frame and its
 * statistics into a FrameImage, renderOffscreenInto writes into caller memory in a chosen pixel
 * order, and probePixel reads one pixel. maxOffscreenSize combines the window system's limit with
 * the renderer's own, found by probing a 1x1 surface.
 */
#include "api/offscreen.h"

#include <exception>

#include "frame/frame.h"
#include "frame/surface.h"
#include "frame/renderer_choice.h"
#include "stream/stream_reader.h"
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
    // An explicit renderer in the options overrides the process-wide choice for this one surface
    // only.
    const SurfaceKind kind = options.renderer ? *options.renderer : processRenderer();
    // Returning before the guard exists is fine: a failed create leaves nothing behind to release.
    if (!createSurfaceWindow(probe, 0, atLeastOne(width), atLeastOne(height), false, kind)) return false;
    // Released however the frame ends, a throw included.
    struct Release {
        Surface& surface;
        // Counts the exceptions already in flight at construction, so the destructor can tell
        // whether this scope is being unwound by a new throw.
        int exceptions = std::uncaught_exceptions();
        ~Release() {
            // Only an unwinding throw abandons the frame; a normal exit goes straight to the
            // release.
            if (std::uncaught_exceptions() > exceptions) abandonFrame(surface);
            releaseSurfaceObjects(surface);
        }
    } release{probe};
    const std::uint64_t n = streamLength(stream, length);
    drawFrame(probe, stream, n, options.background);
    read(probe);
    return true;
}

}  // namespace

bool renderOffscreen(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                     const OffscreenOptions& options, FrameImage& out) {
    return withOffscreenFrame(stream, length, width, height, options, [&](Surface& s) {
        out.width = s.width;
        out.height = s.height;
        out.stats = s.stats;
        // The product is taken in size_t so large sizes do not overflow int; a 100 by 50 frame
        // gets 100 * 50 * 4 = 20000 zeroed bytes before the readback fills them.
        out.rgba.assign(static_cast<std::size_t>(s.width) * s.height * 4, 0);
        s.renderer->readPixels(0, 0, s.width, s.height, out.rgba.data(), static_cast<std::size_t>(s.width) * 4,
                               PixelOrder::Rgba);
    });
}

bool renderOffscreenInto(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                         const OffscreenOptions& options, std::uint8_t* pixels, std::size_t rowBytes,
                         PixelOrder order) {
    return withOffscreenFrame(stream, length, width, height, options, [&](Surface& s) {
        s.renderer->readPixels(0, 0, s.width, s.height, pixels, rowBytes, order);
    });
}

bool maxOffscreenSize(std::int32_t& width, std::int32_t& height) {
    std::int32_t surfaceWidth = 0, surfaceHeight = 0;
    if (!platform::maxOffscreenSurfaceSize(surfaceWidth, surfaceHeight)) return false;
    // The renderer's own limit: a 1x1 surface of the same kind asks it.
    Surface probe;
    if (!createSurfaceWindow(probe, 0, 1, 1, false, processRenderer())) return false;
    // Starting at INT32_MAX means that if largestFrame leaves a value untouched, it is never
    // smaller than the surface limit, so the surface limit wins.
    std::int32_t rendererWidth = INT32_MAX, rendererHeight = INT32_MAX;
    probe.renderer->largestFrame(rendererWidth, rendererHeight);
    releaseSurfaceObjects(probe);
    // The renderer's limit is used only when it is positive and smaller; e.g. surface 16384 and
    // renderer 8192 give 8192, while renderer 0 gives 16384.
    width = rendererWidth > 0 && rendererWidth < surfaceWidth ? rendererWidth : surfaceWidth;
    height = rendererHeight > 0 && rendererHeight < surfaceHeight ? rendererHeight : surfaceHeight;
    return true;
}

std::uint32_t probePixel(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                         std::int32_t x, std::int32_t y, bool& ok) {
    std::uint32_t result = 0;
    // Default options: black background, no power-of-two text, the process renderer.
    ok = withOffscreenFrame(stream, length, width, height, OffscreenOptions{}, [&](Surface& s) {
        std::uint8_t px[4] = {0, 0, 0, 0};  // outside the frame: transparent black
        if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.renderer->readPixels(x, y, 1, 1, px, 4, PixelOrder::Rgba);
        // Packs the RGBA bytes as 0xAARRGGBB; bytes {0x10, 0x20, 0x30, 0xFF} become 0xFF102030.
        result = (std::uint32_t(px[3]) << 24) | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
    });
    return result;
}

}  // namespace glsurface
