/*
 * Finds EGL displays, picks framebuffer configs and creates desktop OpenGL contexts for the
 * surfaces. A display comes either from the headless path (Mesa's surfaceless platform, else the
 * first EGL device) or from the X connection. Each path keeps its first initialised display in a
 * function-local static and retries only while it has none. A display from either path feeds
 * chooseConfig, whose config feeds createGlContext and, on X, visualOfConfig.
 */
#include "platform/x11/egl_setup.h"

#include <EGL/eglext.h>

#include <cstring>

namespace glsurface::x11 {

namespace {

// Client extensions are queried with no display. A hit counts only as a whole space-separated
// word, so a longer name that begins with `name` does not match. The search then resumes past that
// hit.
bool hasClientExtension(const char* name) {
    const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[n] == '\0' || p[n] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// A display that fails eglInitialize is treated like no display at all, so callers test only for
// EGL_NO_DISPLAY.
EGLDisplay initialised(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    if (!eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
    return display;
}

EGLDisplay surfacelessDisplay() {
    if (!hasClientExtension("EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    return initialised(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
}

EGLDisplay firstDeviceDisplay() {
    if (!hasClientExtension("EGL_EXT_platform_device")) return EGL_NO_DISPLAY;
    // eglQueryDevicesEXT is an extension entry point, so it has to be looked up at run time.
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (!queryDevices) return EGL_NO_DISPLAY;
    EGLDeviceEXT device = EGL_NO_DEVICE_EXT;
    EGLint count = 0;
    // At most one device is asked for. A count below 1 means the driver has none.
    if (!queryDevices(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
    return initialised(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
}

// A failed query leaves `value` at 0. The callers read that as "not 8 bits", "no samples" or "no
// depth buffer".
EGLint attribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

}  // namespace

bool visualOfConfig(::Display* x, EGLDisplay display, EGLConfig config, XVisualInfo& out) {
    XVisualInfo wanted{};
    wanted.visualid = static_cast<VisualID>(attribute(display, config, EGL_NATIVE_VISUAL_ID));
    int n = 0;
    XVisualInfo* info = XGetVisualInfo(x, VisualIDMask, &wanted, &n);
    if (!info) return false;
    // Only the first matching visual is copied. The list is freed whether or not anything matched.
    if (n > 0) out = *info;
    XFree(info);
    return n > 0;
}

EGLDisplay headlessEglDisplay() {
    static EGLDisplay display = EGL_NO_DISPLAY;
    // A failed attempt leaves the static empty, so the next call tries both platforms again.
    if (display == EGL_NO_DISPLAY) display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) display = firstDeviceDisplay();
    return display;
}

EGLDisplay x11EglDisplay(::Display* x) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    // Once a display is stored, it is returned whatever connection is passed.
    if (display == EGL_NO_DISPLAY && x && hasClientExtension("EGL_KHR_platform_x11")) {
        display = initialised(eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr));
    }
    return display;
}

EGLConfig chooseConfig(EGLDisplay display, EGLint surfaceType, ::Display* x, int visualDepth) {
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, surfaceType,   EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
        EGL_RED_SIZE,     8,             EGL_GREEN_SIZE,      8,              EGL_BLUE_SIZE,         8,
        EGL_STENCIL_SIZE, 8,             EGL_NONE,
    };
    EGLConfig configs[256];
    EGLint count = 0;
    // Only the first 256 configs the driver returns are considered.
    if (!eglChooseConfig(display, wanted, configs, 256, &count)) return nullptr;

    // Exact 8-bit channels and stencil and no multisampling are required;
    // then the parent's visual depth (a deeper visual would be blended over
    // the parent by the server), then alpha, then the smallest depth buffer.
    EGLConfig best = nullptr;
    // With -1 as the start, the first config that passes the filter always becomes `best`. The
    // result is null only when none passes.
    long bestScore = -1;
    for (EGLint i = 0; i < count; ++i) {
        const EGLConfig c = configs[i];
        if (attribute(display, c, EGL_RED_SIZE) != 8 || attribute(display, c, EGL_GREEN_SIZE) != 8 ||
            attribute(display, c, EGL_BLUE_SIZE) != 8 || attribute(display, c, EGL_STENCIL_SIZE) != 8 ||
            attribute(display, c, EGL_SAMPLES) != 0)
            continue;
        long score = 0;
        XVisualInfo visual{};
        // The weights keep the preferences strictly ordered. A visual-depth match (1048576)
        // outweighs alpha (1024), which outweighs the depth-buffer term (0 to 255). For example, a
        // 24-bit depth buffer adds 255 - 24 = 231. Because the test is a strict greater-than, ties
        // keep the earlier config.
        if (x && visualOfConfig(x, display, c, visual) && visual.depth == visualDepth) score += 1 << 20;
        if (attribute(display, c, EGL_ALPHA_SIZE) == 8) score += 1 << 10;
        score += 255 - (attribute(display, c, EGL_DEPTH_SIZE) & 255);
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

EGLContext createGlContext(EGLDisplay display, EGLConfig config) {
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    // No version or profile requested: the default is a compatibility context,
    // which keeps the fixed-function pipeline.
    const EGLint attributes[] = {EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
}

void releaseCurrentContext() {
    // eglMakeCurrent with no context releases the context of the thread's bound API, so OpenGL is
    // bound first.
    eglBindAPI(EGL_OPENGL_API);
    // No current display means nothing is current, so there is nothing to release.
    const EGLDisplay current = eglGetCurrentDisplay();
    if (current != EGL_NO_DISPLAY) eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace glsurface::x11
