// The library's five exported functions.
#include "glsurface/glsurface.h"

#include "api/last_error.h"
#include "api/offscreen.h"
#include "frame/frame.h"
#include "frame/renderer_choice.h"
#include "frame/surface.h"
#include "platform/window.h"
#include "stream/stream_reader.h"

using glsurface::Surface;

static Surface* fromHandle(GlsSurfaceHandle h) { return reinterpret_cast<Surface*>(h); }

extern "C" {

GLSURFACE_API GlsSurfaceHandle GLSURFACE_CALL gpu_attach(GlsNativeWindow parent, int32_t width, int32_t height) {
    width = glsurface::atLeastOne(width);
    height = glsurface::atLeastOne(height);
    Surface* surface = new Surface();
    if (!glsurface::createSurfaceWindow(*surface, parent, width, height, true, glsurface::processRenderer())) {
        glsurface::setLastError(glsurface::platform::lastSurfaceFailure());
        delete surface;
        return nullptr;
    }
    return reinterpret_cast<GlsSurfaceHandle>(surface);
}

GLSURFACE_API void GLSURFACE_CALL gpu_detach(GlsSurfaceHandle handle) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    glsurface::releaseSurfaceObjects(*surface);
    delete surface;
}

GLSURFACE_API void GLSURFACE_CALL gpu_resize(GlsSurfaceHandle handle, int32_t width, int32_t height) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    surface->width = glsurface::atLeastOne(width);
    surface->height = glsurface::atLeastOne(height);
    glsurface::platform::moveWindow(*surface->platform, surface->width, surface->height);
}

GLSURFACE_API void GLSURFACE_CALL gpu_render(GlsSurfaceHandle handle, const uint8_t* stream, int32_t length,
                                             GlsPackedColor background, int32_t powerOfTwoText) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    surface->powerOfTwoText = powerOfTwoText != 0;
    const std::uint64_t n = glsurface::streamLength(stream, length);
    glsurface::drawFrame(*surface, stream, n, background);
    glsurface::platform::presentFrame(*surface->platform, !surface->shown);
    surface->shown = true;
}

GLSURFACE_API uint32_t GLSURFACE_CALL gpu_probe_pixel(const uint8_t* stream, int32_t length, int32_t width,
                                                      int32_t height, int32_t x, int32_t y) {
    bool ok = false;
    const uint32_t pixel = glsurface::probePixel(stream, length, width, height, x, y, ok);
    return ok ? pixel : GLSURFACE_PROBE_FAILED;
}

}  // extern "C"
