// The library's five exported functions (the memory surfaces' own three are in
// exports_memory.cpp).
#include "glsurface/glsurface.h"

#include "api/export_guard.h"
#include "api/last_error.h"
#include "api/offscreen.h"
#include "frame/frame.h"
#include "frame/renderer_choice.h"
#include "frame/surface.h"
#include "platform/window.h"
#include "stream/stream_reader.h"

using glsurface::Surface;

// A handle is the Surface pointer itself; callers check it only for null.
static Surface* fromHandle(GlsSurfaceHandle h) { return reinterpret_cast<Surface*>(h); }

extern "C" {

// Returns null on failure, with the last error set either from the platform's reason or, for an
// exception, by its kind.
GLSURFACE_API GlsSurfaceHandle GLSURFACE_CALL gpu_attach(GlsNativeWindow parent, int32_t width, int32_t height) {
    width = glsurface::atLeastOne(width);
    height = glsurface::atLeastOne(height);
    Surface* surface = nullptr;
    try {
        surface = new Surface();
        if (!glsurface::createSurfaceWindow(*surface, parent, width, height, true, glsurface::processRenderer())) {
            glsurface::setLastError(glsurface::platform::lastSurfaceFailure());
            delete surface;
            return nullptr;
        }
        return reinterpret_cast<GlsSurfaceHandle>(surface);
    } catch (...) {
        delete surface;  // createSurfaceWindow left nothing behind
        glsurface::recordFailure("gpu_attach: out of memory", "gpu_attach: internal error");
        return nullptr;
    }
}

// A null handle is ignored; even when releasing the surface's objects throws, the failure is
// recorded and the Surface is still deleted, so the handle is dead after any call.
GLSURFACE_API void GLSURFACE_CALL gpu_detach(GlsSurfaceHandle handle) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    try {
        glsurface::releaseSurfaceObjects(*surface);
    } catch (...) {
        glsurface::recordFailure("gpu_detach: out of memory", "gpu_detach: internal error");
    }
    delete surface;
}

GLSURFACE_API void GLSURFACE_CALL gpu_resize(GlsSurfaceHandle handle, int32_t width, int32_t height) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    try {
        // A memory surface with an out-of-range side returns early, keeping its old size and its
        // frame readiness.
        if (surface->inMemory) {
            // The host reads a memory surface's frame at the size it asked for: no silent change of it.
            if (width < 1 || height < 1 || width > GLSURFACE_MEMORY_MAX_SIDE || height > GLSURFACE_MEMORY_MAX_SIDE) {
                glsurface::setLastError("gpu_resize: a memory surface's width and height must be 1 to 32767");
                return;
            }
            surface->frameReady = false;  // no frame at the new size yet
        }
        surface->width = glsurface::atLeastOne(width);
        surface->height = glsurface::atLeastOne(height);
        // The new size is stored before the window moves, so if moveWindow throws the surface
        // already holds the new width and height.
        glsurface::platform::moveWindow(*surface->platform, surface->width, surface->height);
    } catch (...) {
        glsurface::recordFailure("gpu_resize: out of memory", "gpu_resize: internal error");
    }
}

GLSURFACE_API void GLSURFACE_CALL gpu_render(GlsSurfaceHandle handle, const uint8_t* stream, int32_t length,
                                             GlsPackedColor background, int32_t powerOfTwoText) {
    Surface* surface = fromHandle(handle);
    if (!surface) return;
    // Cleared before the try so that a render that throws leaves no frame marked readable.
    surface->frameReady = false;  // a memory surface's frame is being redrawn
    try {
        surface->powerOfTwoText = powerOfTwoText != 0;
        const std::uint64_t n = glsurface::streamLength(stream, length);
        glsurface::drawFrame(*surface, stream, n, background);
        glsurface::presentDrawnFrame(*surface);
        // Set only after the frame was presented, and only for memory surfaces; window surfaces
        // always end with it false.
        surface->frameReady = surface->inMemory;
    } catch (...) {
        glsurface::abandonFrame(*surface);  // not presented; the next frame starts afresh
        glsurface::recordFailure("gpu_render: out of memory, frame abandoned",
                                 "gpu_render: internal error, frame abandoned");
    }
}

// Needs no surface; a failed probe and a thrown exception both return GLSURFACE_PROBE_FAILED, but
// only the exception records a last error here.
GLSURFACE_API uint32_t GLSURFACE_CALL gpu_probe_pixel(const uint8_t* stream, int32_t length, int32_t width,
                                                      int32_t height, int32_t x, int32_t y) {
    try {
        bool ok = false;
        const uint32_t pixel = glsurface::probePixel(stream, length, width, height, x, y, ok);
        return ok ? pixel : GLSURFACE_PROBE_FAILED;
    } catch (...) {
        glsurface::recordFailure("gpu_probe_pixel: out of memory", "gpu_probe_pixel: internal error");
        return GLSURFACE_PROBE_FAILED;
    }
}

}  // extern "C"
