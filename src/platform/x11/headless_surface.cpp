#include <cstdint>

#include "platform/window.h"
#include "platform/x11/egl_setup.h"
#include "platform/x11/surface_builders.h"

namespace glsurface {
namespace x11 {

namespace {

// The largest pbuffer dimension the config allows; 0 (not reported) means no limit known.
bool withinLimit(EGLDisplay display, EGLConfig config, EGLint limitName, std::int32_t size) {
    EGLint limit = 0;
    eglGetConfigAttrib(display, config, limitName, &limit);
    return limit <= 0 || size <= limit;
}

}  // namespace

}  // namespace x11

namespace platform {

bool maxOffscreenSurfaceSize(std::int32_t& width, std::int32_t& height) {
    const EGLDisplay display = x11::headlessEglDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    const EGLConfig config = x11::chooseConfig(display, EGL_PBUFFER_BIT, nullptr, 0);
    if (!config) return false;
    EGLint w = 0, h = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &w);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &h);
    width = w > 0 ? w : INT32_MAX;
    height = h > 0 ? h : INT32_MAX;
    return true;
}

}  // namespace platform

namespace x11 {

bool buildHeadlessSurface(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    surface.eglDisplay = headlessEglDisplay();
    if (surface.eglDisplay == EGL_NO_DISPLAY) return failed("no headless EGL display");
    const EGLConfig config = chooseConfig(surface.eglDisplay, EGL_PBUFFER_BIT, nullptr, 0);
    if (!config) return failed("no suitable pixel format");
    // A size beyond what the driver can back is a failure, not a giant allocation.
    if (!withinLimit(surface.eglDisplay, config, EGL_MAX_PBUFFER_WIDTH, width) ||
        !withinLimit(surface.eglDisplay, config, EGL_MAX_PBUFFER_HEIGHT, height))
        return failed("larger than the driver renders offscreen");

    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface.eglSurface = eglCreatePbufferSurface(surface.eglDisplay, config, size);
    if (surface.eglSurface == EGL_NO_SURFACE) return failed("no offscreen EGL surface");
    surface.eglContext = createGlContext(surface.eglDisplay, config);
    if (surface.eglContext == EGL_NO_CONTEXT) return failed("no OpenGL context");
    // The pbuffer is the one buffer drawn into and read back by the probe.
    if (eglMakeCurrent(surface.eglDisplay, surface.eglSurface, surface.eglSurface, surface.eglContext) != EGL_TRUE)
        return failed("the OpenGL context could not be made current");
    return true;
}

}  // namespace x11
}  // namespace glsurface
