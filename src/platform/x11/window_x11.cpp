// The window half of the platform seam on Linux: creation dispatch, making
// current, presenting, moving and the fixed release order.
#include "platform/window.h"

#include "platform/memory_frame.h"
#include "platform/x11/egl_setup.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/surface_builders.h"
#include "platform/x11/x_connection.h"

namespace glsurface {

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

namespace platform {

const char* lastSurfaceFailure() { return surfaceFailure; }

PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child,
                                     SurfaceKind kind) {
    surfaceFailure = "";
    auto* surface = new PlatformSurface();
    surface->kind = kind;
    if (!build(*surface, parent, width, height, child)) {
        if (!*surfaceFailure) surfaceFailure = "the surface could not be made";
        releaseSurfaceObjects(surface, nullptr, 0);
        return nullptr;
    }
    surface->fontContext = createFontContext();
    return surface;
}

void makeCurrentIfNeeded(PlatformSurface& surface) {
    if (surface.kind == SurfaceKind::Software) return;
    if (eglGetCurrentContext() == surface.eglContext && eglGetCurrentSurface(EGL_DRAW) == surface.eglSurface) return;
    eglMakeCurrent(surface.eglDisplay, surface.eglSurface, surface.eglSurface, surface.eglContext);
}

PixelTarget beginSoftwareFrame(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (surface.kind != SurfaceKind::Software) return {};
    return beginSoftwareFrameX11(surface, softwareFrameSide(width), softwareFrameSide(height));
}

void presentFrame(PlatformSurface& surface, bool show) {
    if (surface.kind == SurfaceKind::Software) {
        if (surface.display) putSoftwareFrame(surface, show);
        return;
    }
    if (!surface.display) {
        eglSwapBuffers(surface.eglDisplay, surface.eglSurface);
        return;
    }
    XErrorTrap trap(surface.display);
    // Map before the swap: an unmapped window keeps nothing presented into it,
    // and without a background the parent's pixels stay until the swap lands.
    if (show) XMapWindow(surface.display, surface.window);
    eglSwapBuffers(surface.eglDisplay, surface.eglSurface);
}

void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (!surface.display) return;
    XErrorTrap trap(surface.display);
    XMoveResizeWindow(surface.display, surface.window, 0, 0, xWindowSize(width), xWindowSize(height));
}

void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount) {
    releaseCurrentContext();
    if (!surface) return;
    if (surface->fontContext) releaseFontContext(surface->fontContext);
    for (std::size_t i = 0; i < fontCount; ++i) {
        if (fonts[i]) deleteFont(fonts[i]);
    }
    if (surface->display) {
        // The host may have destroyed the parent, and our window with it, already.
        XErrorTrap trap(surface->display);
        destroyDrawing(*surface);
    } else {
        destroyDrawing(*surface);
    }
    delete surface;
}

}  // namespace platform
}  // namespace glsurface
