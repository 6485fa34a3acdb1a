// The exports of memory surfaces: surfaces with no window whose frames the
// host reads in place, for hosts without an X11 or Win32 parent window (a
// Wayland toolkit, an engine that wants a texture, a server making images).
// gpu_render, gpu_resize and gpu_detach (exports.cpp) take them too.
#include <cstdint>

#include "api/export_guard.h"
#include "api/last_error.h"
#include "frame/surface.h"
#include "glsurface/glsurface.h"
#include "platform/window.h"

using glsurface::Surface;

namespace {

Surface* fromHandle(GlsSurfaceHandle h) { return reinterpret_cast<Surface*>(h); }

bool memorySide(std::int32_t v) { return v >= 1 && v <= GLSURFACE_MEMORY_MAX_SIDE; }

static_assert(GLSURFACE_MEMORY_MAX_SIDE == glsurface::platform::kMaxSoftwareFrameSide,
              "a memory surface's frame is a software frame");

// The memory surface whose last frame `frame` becomes; null, with the
// matching reason as the last error, when there is none to read.
const Surface* readableFrame(Surface* surface, glsurface::PixelTarget& frame, const char* noSurface,
                             const char* windowSurface, const char* noFrame) {
    if (!surface) {
        glsurface::setLastError(noSurface);
        return nullptr;
    }
    if (!surface->inMemory) {
        glsurface::setLastError(windowSurface);
        return nullptr;
    }
    frame = glsurface::memoryFramePixels(*surface);
    if (!frame.pixels) {
        glsurface::setLastError(noFrame);
        return nullptr;
    }
    return surface;
}

}  // namespace

extern "C" {

GLSURFACE_API GlsSurfaceHandle GLSURFACE_CALL gpu_attach_memory(int32_t width, int32_t height) {
    if (!memorySide(width) || !memorySide(height)) {
        glsurface::setLastError("gpu_attach_memory: width and height must be 1 to 32767");
        return nullptr;
    }
    Surface* surface = nullptr;
    try {
        surface = new Surface();
        if (!glsurface::createMemorySurface(*surface, width, height)) {
            const char* why = glsurface::platform::lastSurfaceFailure();
            glsurface::setLastError(*why ? why : "gpu_attach_memory: out of memory for a frame of this size");
            delete surface;
            return nullptr;
        }
        return reinterpret_cast<GlsSurfaceHandle>(surface);
    } catch (...) {
        delete surface;  // createMemorySurface left nothing behind
        glsurface::recordFailure("gpu_attach_memory: out of memory", "gpu_attach_memory: internal error");
        return nullptr;
    }
}

GLSURFACE_API const uint8_t* GLSURFACE_CALL gpu_frame_pixels(GlsSurfaceHandle handle, int32_t* stride) {
    if (stride) *stride = 0;
    glsurface::PixelTarget frame;
    if (!readableFrame(fromHandle(handle), frame, "gpu_frame_pixels: no surface",
                       "gpu_frame_pixels: not a memory surface (gpu_attach_memory)",
                       "gpu_frame_pixels: no frame drawn at the surface's size (render one first)"))
        return nullptr;
    if (!stride) {
        glsurface::setLastError("gpu_frame_pixels: no place for the stride");
        return nullptr;
    }
    *stride = frame.stride * 4;
    return reinterpret_cast<const uint8_t*>(frame.pixels);
}

GLSURFACE_API int32_t GLSURFACE_CALL gpu_frame_damage(GlsSurfaceHandle handle, GlsRect* rect) {
    if (rect) *rect = GlsRect{0, 0, 0, 0};
    glsurface::PixelTarget frame;
    const Surface* surface = readableFrame(fromHandle(handle), frame, "gpu_frame_damage: no surface",
                                           "gpu_frame_damage: not a memory surface (gpu_attach_memory)",
                                           "gpu_frame_damage: no frame drawn at the surface's size (render one first)");
    if (!surface) return GLSURFACE_DAMAGE_FAILED;
    if (!rect) {
        glsurface::setLastError("gpu_frame_damage: no place for the rectangle");
        return GLSURFACE_DAMAGE_FAILED;
    }
    const glsurface::PixelRect& rows = surface->damage.lastRows;
    if (rows.empty()) return GLSURFACE_DAMAGE_NONE;
    *rect = GlsRect{rows.left, rows.top, rows.width, rows.height};
    return GLSURFACE_DAMAGE_CHANGED;
}

}  // extern "C"
