// The exports that need no host window: whole frames into a host buffer,
// text widths, the version and the last error (the window's own five are in
// exports.cpp).
#include <cmath>
#include <mutex>
#include <new>

#include "api/last_error.h"
#include "api/offscreen.h"
#include "text/text_context.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_format.h"
#include "platform/window.h"
#include "text/layout.h"

namespace {

using glsurface::setLastError;

// Fonts for measuring, made at the first measurement and kept for the life
// of the process (its caches of advances make later measurements cheap). It
// draws nothing, so it has no renderer.
glsurface::TextContext* measuringContext() {
    static glsurface::TextContext* context = [] {
        // A memory surface: fonts only, no window, no GL context.
        glsurface::PlatformSurface* platform =
            glsurface::platform::createSurfaceWindow(0, 1, 1, false, glsurface::SurfaceKind::Software);
        if (!platform) return static_cast<glsurface::TextContext*>(nullptr);
        auto* made = new glsurface::TextContext();
        made->platform = platform;
        return made;
    }();
    return context;
}

std::mutex& measuringLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

extern "C" {

GLSURFACE_API int32_t GLSURFACE_CALL gpu_render_image(const uint8_t* stream, int32_t length, int32_t width,
                                                      int32_t height, GlsPackedColor background,
                                                      int32_t powerOfTwoText, uint8_t* pixels, int32_t stride) {
    if (width < 1 || height < 1) {
        setLastError("width and height must be at least 1");
        return GLSURFACE_IMAGE_BAD_SIZE;
    }
    if (!pixels || stride / 4 < width) {
        setLastError("no pixel buffer, or a stride below 4 bytes per pixel of the width");
        return GLSURFACE_IMAGE_BAD_BUFFER;
    }
    try {
        glsurface::OffscreenOptions options;
        options.background = background;
        options.powerOfTwoText = powerOfTwoText != 0;
        // The host's buffer takes B, G, R, 255 per pixel, written by the read-back itself.
        if (!glsurface::renderOffscreenInto(stream, length, width, height, options, pixels,
                                            static_cast<std::size_t>(stride), glsurface::PixelOrder::Bgra)) {
            setLastError("no offscreen surface could be made");
            return GLSURFACE_IMAGE_NO_SURFACE;
        }
        return GLSURFACE_IMAGE_OK;
    } catch (const std::bad_alloc&) {
        setLastError("out of memory for a frame of this size");
    } catch (...) {
        setLastError("the frame could not be rendered");
    }
    return GLSURFACE_IMAGE_FAILED;
}

GLSURFACE_API float GLSURFACE_CALL gpu_measure_text(const uint16_t* text, int32_t count, float fontSize,
                                                    int32_t flags) {
    if (!text || count <= 0 || !(fontSize > 0.0f) || std::isinf(fontSize)) return 0.0f;
    try {
        std::lock_guard<std::mutex> hold(measuringLock());
        glsurface::TextContext* context = measuringContext();
        if (!context) {
            setLastError("no font context could be made for measuring");
            return 0.0f;
        }
        return glsurface::measureTextBox(*context, text, static_cast<std::uint32_t>(count), fontSize,
                                         (flags & GLSURFACE_TEXT_BOLD) != 0, (flags & GLSURFACE_TEXT_SHAPED) != 0);
    } catch (...) {
        setLastError("the text could not be measured");
        return 0.0f;
    }
}

GLSURFACE_API const char* GLSURFACE_CALL gpu_version(void) { return GLSURFACE_VERSION_STRING; }

GLSURFACE_API const char* GLSURFACE_CALL gpu_last_error(void) { return glsurface::lastError(); }

}  // extern "C"
