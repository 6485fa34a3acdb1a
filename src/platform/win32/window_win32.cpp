// Surface windows on Windows: the window class, the hidden child or pop-up
// window, its pixel format and WGL context, the memory device context for the
// fonts, and their release in one fixed order.
#include <cstdlib>

#include "platform/vsync.h"
#include "platform/win32/platform_surface.h"
#include "platform/window.h"

namespace glsurface {

namespace {

// Set before the first registration and never cleared, also when it failed.
bool classRegistered = false;

using SwapIntervalProc = BOOL(WINAPI*)(int);

void registerClassOnce(HINSTANCE instance) {
    if (classRegistered) return;
    classRegistered = true;
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = surfaceWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = surfaceWindowClass;
    RegisterClassW(&wc);
}

HWND createWindow(HINSTANCE instance, HWND parent, std::int32_t width, std::int32_t height, bool child) {
    const DWORD style = child ? (WS_CHILD | WS_CLIPSIBLINGS) : WS_POPUP;
    return CreateWindowExW(0, surfaceWindowClass, L"", style, 0, 0, width, height, child ? parent : nullptr,
                           nullptr, instance, nullptr);
}

// Double-buffered 32-bit RGBA with an 8-bit stencil buffer and no depth buffer.
PIXELFORMATDESCRIPTOR pixelFormatRequest() {
    PIXELFORMATDESCRIPTOR pfd{};
    static_assert(sizeof(pfd) == 40, "the pixel format request is 40 bytes");
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 0;
    pfd.cStencilBits = 8;
    return pfd;
}

bool setPixelFormat(HDC dc) {
    const PIXELFORMATDESCRIPTOR pfd = pixelFormatRequest();
    const int index = ChoosePixelFormat(dc, &pfd);
    return index != 0 && SetPixelFormat(dc, index, &pfd);
}

// Only when the driver offers the extension is the variable read.
void applySwapInterval() {
    const PROC entry = wglGetProcAddress("wglSwapIntervalEXT");
    if (!entry) return;
    const auto setInterval = reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void (*)()>(entry));
    setInterval(swapIntervalFromEnv(std::getenv("TESSELKIT_VSYNC")));
}

// Fills `s` step by step; false at the first step that fails, with what was
// made so far left in `s`.
bool buildSurface(PlatformSurface& s, HWND parent, std::int32_t width, std::int32_t height, bool child) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClassOnce(instance);
    s.window = createWindow(instance, parent, width, height, child);
    if (!s.window) return false;
    s.windowDC = GetDC(s.window);
    if (!setPixelFormat(s.windowDC)) return false;
    s.glContext = wglCreateContext(s.windowDC);
    if (!s.glContext) return false;
    wglMakeCurrent(s.windowDC, s.glContext);
    applySwapInterval();
    s.memoryDC = CreateCompatibleDC(nullptr);
    return true;
}

}  // namespace

LRESULT CALLBACK surfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            // Content comes only from presented frames; nothing to paint.
            ValidateRect(window, nullptr);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            // Mouse input goes to the host window beneath.
            return HTTRANSPARENT;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

namespace platform {

PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child) {
    auto* s = new PlatformSurface();
    if (buildSurface(*s, reinterpret_cast<HWND>(parent), width, height, child)) return s;
    // Nothing of a failed creation stays behind: no window, no device context.
    releaseSurfaceObjects(s, nullptr, 0);
    return nullptr;
}

// A hidden pop-up window sets no size limit of its own; GL's viewport limit applies.
bool maxOffscreenSurfaceSize(std::int32_t& width, std::int32_t& height) {
    width = INT32_MAX;
    height = INT32_MAX;
    return true;
}

void makeCurrentIfNeeded(PlatformSurface& surface) {
    if (wglGetCurrentContext() != surface.glContext || wglGetCurrentDC() != surface.windowDC) {
        wglMakeCurrent(surface.windowDC, surface.glContext);
    }
}

void presentFrame(PlatformSurface& surface, bool show) {
    SwapBuffers(surface.windowDC);
    // Shown only after the swap, so the window is never visible without a frame.
    if (show) ShowWindow(surface.window, SW_SHOWNA);
}

void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    MoveWindow(surface.window, 0, 0, width, height, FALSE);
}

void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount) {
    wglMakeCurrent(nullptr, nullptr);
    if (surface && surface->memoryDC) DeleteDC(surface->memoryDC);
    for (std::size_t i = 0; i < fontCount; ++i) {
        if (fonts[i]) DeleteObject(toHfont(fonts[i]));
    }
    if (!surface) return;
    if (surface->glContext) wglDeleteContext(surface->glContext);
    if (surface->windowDC && surface->window) ReleaseDC(surface->window, surface->windowDC);
    if (surface->window) DestroyWindow(surface->window);
    delete surface;
}

}  // namespace platform
}  // namespace glsurface
