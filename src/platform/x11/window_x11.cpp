// The window half of the platform seam on Linux: creation dispatch, making
// current, presenting, moving and the fixed release order.
#include "platform/window.h"

#include <atomic>

#include "platform/memory_frame.h"
#include "platform/x11/egl_setup.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/surface_builders.h"
#include "platform/x11/x_connection.h"

namespace glsurface {
namespace x11 {

namespace {

// Frame memory or GL context, drawable, window: the tail of the release order.
void destroyDrawing(PlatformSurface& surface) {
    releaseSoftwareFrame(surface);
    if (surface.eglContext != EGL_NO_CONTEXT) eglDestroyContext(surface.eglDisplay, surface.eglContext);
    if (surface.eglSurface != EGL_NO_SURFACE) eglDestroySurface(surface.eglDisplay, surface.eglSurface);
    if (surface.gc) XFreeGC(surface.display, surface.gc);
    if (surface.window) XDestroyWindow(surface.display, surface.window);
    if (surface.colormap) XFreeColormap(surface.display, surface.colormap);
}

thread_local const char* surfaceFailure = "";

bool build(PlatformSurface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child) {
    if (surface.kind == SurfaceKind::Software) {
        // The probe draws in memory and presents nowhere: nothing to make.
        return child ? buildSoftwareChildSurface(surface, parent, width, height) : true;
    }
    return child ? buildChildSurface(surface, parent, width, height) : buildHeadlessSurface(surface, width, height);
}

}  // namespace

bool failed(const char* why) {
    surfaceFailure = why;
    return false;
}

}  // namespace x11

namespace platform {

const char* lastSurfaceFailure() { return x11::surfaceFailure; }

PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child,
                                     SurfaceKind kind) {
    x11::surfaceFailure = "";
    auto* surface = new PlatformSurface();
    surface->kind = kind;
    if (!x11::build(*surface, parent, width, height, child)) {
        if (!*x11::surfaceFailure) x11::surfaceFailure = "the surface could not be made";
        releaseSurfaceObjects(surface, nullptr, 0);
        return nullptr;
    }
    surface->fontContext = x11::createFontContext();
    return surface;
}

void makeCurrentIfNeeded(PlatformSurface& surface) {
    if (surface.kind == SurfaceKind::Software) return;
    if (eglGetCurrentContext() == surface.eglContext && eglGetCurrentSurface(EGL_DRAW) == surface.eglSurface) return;
    eglMakeCurrent(surface.eglDisplay, surface.eglSurface, surface.eglSurface, surface.eglContext);
}

PixelTarget beginSoftwareFrame(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (surface.kind != SurfaceKind::Software) return {};
    return x11::beginSoftwareFrameX11(surface, softwareFrameSide(width), softwareFrameSide(height));
}

namespace {
std::atomic<std::uint64_t> softwarePuts{0};
}  // namespace

std::uint64_t softwarePutCount() { return softwarePuts.load(); }

void presentFrame(PlatformSurface& surface, bool show, const FrameRows& rows) {
    if (surface.kind == SurfaceKind::Software) {
        if (surface.display && x11::putSoftwareFrame(surface, show, rows)) softwarePuts.fetch_add(1);
        return;
    }
    if (!surface.display) {
        eglSwapBuffers(surface.eglDisplay, surface.eglSurface);
        return;
    }
    x11::XErrorTrap trap(surface.display);
    // Map before the swap: an unmapped window keeps nothing presented into it,
    // and without a background the parent's pixels stay until the swap lands.
    if (show) XMapWindow(surface.display, surface.window);
    eglSwapBuffers(surface.eglDisplay, surface.eglSurface);
}

void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (!surface.display) return;
    x11::XErrorTrap trap(surface.display);
    XMoveResizeWindow(surface.display, surface.window, 0, 0, x11::xWindowSize(width), x11::xWindowSize(height));
}

void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount) {
    x11::releaseCurrentContext();
    if (!surface) return;
    if (surface->fontContext) x11::releaseFontContext(surface->fontContext);
    for (std::size_t i = 0; i < fontCount; ++i) {
        if (fonts[i]) x11::deleteFont(fonts[i]);
    }
    if (surface->display) {
        // The host may have destroyed the parent, and our window with it, already.
        {
            x11::XErrorTrap trap(surface->display);
            x11::destroyDrawing(*surface);
        }
        // Exposes the window got and no present read stay out of the shared
        // connection's queue (the trap's round trip brought in the last).
        XEvent event;
        if (surface->kind == SurfaceKind::Software && surface->window)
            while (XCheckWindowEvent(surface->display, surface->window, ExposureMask, &event)) {
            }
    } else {
        x11::destroyDrawing(*surface);
    }
    delete surface;
}

}  // namespace platform
}  // namespace glsurface
