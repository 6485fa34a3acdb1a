// Whether OpenGL here is a software rasteriser, asked of a throwaway context
// on a hidden window of its own (a window takes one pixel format for life).
#include "platform/gl.h"
#include "platform/software_gl.h"
#include "platform/win32/platform_surface.h"
#include "platform/window.h"

namespace glsurface {
namespace win32 {

namespace {

bool askOpenGl() {
    // A system class: nothing to register, and never taken for a surface window.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window) return true;
    const HDC dc = GetDC(window);
    const HGLRC previousContext = wglGetCurrentContext();
    const HDC previousDC = wglGetCurrentDC();
    const HGLRC context = dc && setSurfacePixelFormat(dc) ? wglCreateContext(dc) : nullptr;
    bool software = true;  // no OpenGL: only software can draw
    if (context) {
        if (wglMakeCurrent(dc, context)) {
            software = rendererNameIsSoftware(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        }
        // Also after a failed switch, which leaves no context current.
        wglMakeCurrent(previousDC, previousContext);
    }
    if (context) wglDeleteContext(context);
    if (dc) ReleaseDC(window, dc);
    DestroyWindow(window);
    return software;
}

}  // namespace
}  // namespace win32

namespace platform {

bool openGlIsSoftware() {
    static const bool answer = win32::askOpenGl();
    return answer;
}

}  // namespace platform
}  // namespace glsurface
