// Whether OpenGL here is a software rasteriser, asked of a throwaway context
// on the headless EGL display, the one the probe renders with.
#include <EGL/egl.h>

#include "platform/gl.h"
#include "platform/software_gl.h"
#include "platform/window.h"
#include "platform/x11/egl_setup.h"

namespace glsurface {
namespace x11 {

namespace {

// The calling thread's current EGL state, put back once the question is answered.
struct CurrentEgl {
    EGLenum api = eglQueryAPI();
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface draw = EGL_NO_SURFACE;
    EGLSurface read = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;

    CurrentEgl() {
        eglBindAPI(EGL_OPENGL_API);
        display = eglGetCurrentDisplay();
        draw = eglGetCurrentSurface(EGL_DRAW);
        read = eglGetCurrentSurface(EGL_READ);
        context = eglGetCurrentContext();
    }

    void restore() const {
        eglBindAPI(EGL_OPENGL_API);
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, draw, read, context);
        } else {
            releaseCurrentContext();
        }
        if (api != EGL_NONE) eglBindAPI(api);
    }
};

bool askOpenGl() {
    const EGLDisplay display = headlessEglDisplay();
    if (display == EGL_NO_DISPLAY) return true;  // no OpenGL: only software can draw
    const EGLConfig config = chooseConfig(display, EGL_PBUFFER_BIT, nullptr, 0);
    if (!config) return true;
    const CurrentEgl previous;
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    const EGLSurface pbuffer = eglCreatePbufferSurface(display, config, size);
    const EGLContext context = pbuffer == EGL_NO_SURFACE ? EGL_NO_CONTEXT : createGlContext(display, config);
    bool software = true;
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, pbuffer, pbuffer, context)) {
        software = rendererNameIsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
    previous.restore();
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (pbuffer != EGL_NO_SURFACE) eglDestroySurface(display, pbuffer);
    return software;
}

}  // namespace

}  // namespace x11

namespace platform {

bool openGlIsSoftware() {
    static const bool answer = x11::askOpenGl();
    return answer;
}

}  // namespace platform
}  // namespace glsurface
