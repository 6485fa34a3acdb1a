// Surface windows on Windows: the window class, the hidden child or pop-up
// window, its pixel format and WGL context, the memory device context for the
// fonts, and their release in one fixed order. Software surfaces: the window
// without pixel format or context, the DIB section frames are drawn into,
// copying it into the window, and repainting it on WM_PAINT.
#include <atomic>
#include <cstdlib>

#include "platform/vsync.h"
#include "platform/win32/dib.h"
#include "platform/win32/platform_surface.h"
#include "platform/window.h"

namespace glsurface {
namespace win32 {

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

// Only when the driver offers the extension is the variable read.
void applySwapInterval() {
    const PROC entry = wglGetProcAddress("wglSwapIntervalEXT");
    if (!entry) return;
    const auto setInterval = reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void (*)()>(entry));
    setInterval(swapIntervalFromEnv(std::getenv("TESSELKIT_VSYNC")));
}

// Fills `s` step by step; false at the first step that fails, with what was
// made so far left in `s`.
thread_local const char* surfaceFailure = "";

bool failed(const char* why) {
    surfaceFailure = why;
    return false;
}

// A child needs a parent that is a window.
bool usableParent(HWND parent, bool child) { return !child || (parent && IsWindow(parent)); }

bool buildSurface(PlatformSurface& s, HWND parent, std::int32_t width, std::int32_t height, bool child) {
    if (!usableParent(parent, child)) return failed("bad parent window");
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClassOnce(instance);
    s.window = createWindow(instance, parent, width, height, child);
    if (!s.window) return failed("the child window could not be made");
    s.windowDC = GetDC(s.window);
    if (!setSurfacePixelFormat(s.windowDC)) return failed("no suitable pixel format");
    s.glContext = wglCreateContext(s.windowDC);
    if (!s.glContext) return failed("no OpenGL context");
    wglMakeCurrent(s.windowDC, s.glContext);
    applySwapInterval();
    s.memoryDC = CreateCompatibleDC(nullptr);
    return true;
}

// A Software surface: the child window with no pixel format (a window that
// has one shows no GDI output under some implementations) and a memory device
// context for its frames; the probe has no window at all. Fonts get their
// memory device context either way.
bool buildSoftwareSurface(PlatformSurface& s, HWND parent, std::int32_t width, std::int32_t height, bool child) {
    if (child) {
        if (!usableParent(parent, child)) return failed("bad parent window");
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        registerClassOnce(instance);
        s.window = createWindow(instance, parent, width, height, true);
        if (!s.window) return failed("the child window could not be made");
        s.frameDC = CreateCompatibleDC(nullptr);
        if (!s.frameDC) return failed("no memory device context");
        SetWindowLongPtrW(s.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s));
    }
    s.memoryDC = CreateCompatibleDC(nullptr);
    return true;
}

// The frame's DIB section goes back out of frameDC and is deleted.
void releaseFrameBitmap(PlatformSurface& s) {
    if (s.frameDCDefault) SelectObject(s.frameDC, s.frameDCDefault);
    s.frameDCDefault = nullptr;
    if (s.frameBitmap) DeleteObject(s.frameBitmap);
    s.frameBitmap = nullptr;
    s.frameTarget = PixelTarget{};
    s.framePresented = false;
}

// A new all-zero frame of width by height in a top-down 32-bit DIB section,
// selected into frameDC. False, with no frame, when GDI cannot make one.
bool makeFrameBitmap(PlatformSurface& s, std::int32_t width, std::int32_t height) {
    void* bits = nullptr;
    const HBITMAP bitmap = win32::createTopDownDib(s.frameDC, width, height, bits);
    if (!bitmap) return false;
    const HGDIOBJ previous = SelectObject(s.frameDC, bitmap);
    if (!previous || previous == HGDI_ERROR) {
        DeleteObject(bitmap);
        return false;
    }
    s.frameBitmap = bitmap;
    s.frameDCDefault = previous;
    // 32-bit rows need no padding: the stride is the width.
    s.frameTarget = PixelTarget{static_cast<std::uint32_t*>(bits), width, height, width};
    return true;
}

// Copies the part of the frame inside `area` (client pixels) into the window.
void copyFrame(PlatformSurface& s, HDC windowDC, const RECT& area) {
    const LONG right = area.right < s.frameTarget.width ? area.right : s.frameTarget.width;
    const LONG bottom = area.bottom < s.frameTarget.height ? area.bottom : s.frameTarget.height;
    const LONG left = area.left > 0 ? area.left : 0;
    const LONG top = area.top > 0 ? area.top : 0;
    if (right <= left || bottom <= top) return;
    BitBlt(windowDC, left, top, right - left, bottom - top, s.frameDC, left, top, SRCCOPY);
}

// Copies the runs of rows of the frame into the window; true when it put any.
bool presentSoftwareFrame(PlatformSurface& s, bool show, const platform::FrameRows& rows) {
    if (!s.window) return false;  // the probe presents nowhere
    if (s.frameBitmap) s.framePresented = true;  // from here on WM_PAINT repaints this frame
    // Shown first: GDI draws nothing into a hidden window. The window has no
    // background and does not erase, so the parent's pixels stay until the copy.
    if (show) ShowWindow(s.window, SW_SHOWNA);
    if (!s.frameBitmap) return false;
    HDC dc = nullptr;
    for (int i = 0; i < rows.count && i < platform::kMostFrameRuns; ++i) {
        const std::int64_t top = rows.runs[i].top, bottom = top + rows.runs[i].height;
        const LONG from = top > 0 ? static_cast<LONG>(top) : 0;
        const LONG to = bottom < s.frameTarget.height ? static_cast<LONG>(bottom) : s.frameTarget.height;
        if (to <= from) continue;  // nothing changed there; WM_PAINT repaints what the window loses
        if (!dc) dc = GetDC(s.window);
        if (!dc) return false;
        copyFrame(s, dc, RECT{0, from, s.frameTarget.width, to});
    }
    if (!dc) return false;
    ReleaseDC(s.window, dc);
    GdiFlush();
    return true;
}

}  // namespace

bool setSurfacePixelFormat(HDC dc) {
    const PIXELFORMATDESCRIPTOR pfd = pixelFormatRequest();
    const int index = ChoosePixelFormat(dc, &pfd);
    return index != 0 && SetPixelFormat(dc, index, &pfd);
}

LRESULT CALLBACK surfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            // OpenGl surfaces get content only from presented frames; a
            // Software surface repaints its last presented frame.
            auto* s = reinterpret_cast<PlatformSurface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (!s || !s->framePresented) {
                ValidateRect(window, nullptr);
                return 0;
            }
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(window, &paint);
            if (dc) copyFrame(*s, dc, paint.rcPaint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            // Mouse input goes to the host window beneath.
            return HTTRANSPARENT;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
}  // namespace win32

namespace platform {

PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child,
                                     SurfaceKind kind) {
    win32::surfaceFailure = "";
    auto* s = new PlatformSurface();
    s->kind = kind;
    const HWND parentWindow = reinterpret_cast<HWND>(parent);
    const bool built = kind == SurfaceKind::Software
                           ? win32::buildSoftwareSurface(*s, parentWindow, width, height, child)
                           : win32::buildSurface(*s, parentWindow, width, height, child);
    if (built) return s;
    if (!*win32::surfaceFailure) win32::surfaceFailure = "the surface could not be made";
    // Nothing of a failed creation stays behind: no window, no device context.
    releaseSurfaceObjects(s, nullptr, 0);
    return nullptr;
}

const char* lastSurfaceFailure() { return win32::surfaceFailure; }

// A hidden pop-up window sets no size limit of its own; GL's viewport limit applies.
bool maxOffscreenSurfaceSize(std::int32_t& width, std::int32_t& height) {
    width = INT32_MAX;
    height = INT32_MAX;
    return true;
}

void makeCurrentIfNeeded(PlatformSurface& surface) {
    if (surface.kind == SurfaceKind::Software) return;
    if (wglGetCurrentContext() != surface.glContext || wglGetCurrentDC() != surface.windowDC) {
        wglMakeCurrent(surface.windowDC, surface.glContext);
    }
}

PixelTarget beginSoftwareFrame(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (surface.kind != SurfaceKind::Software) return {};
    width = softwareFrameSide(width);
    height = softwareFrameSide(height);
    if (!surface.window) return surface.memoryFrame.resize(width, height);
    // GDI batches its calls: let every copy out of the frame finish first.
    GdiFlush();
    if (surface.frameBitmap && surface.frameTarget.width == width && surface.frameTarget.height == height) {
        return surface.frameTarget;
    }
    win32::releaseFrameBitmap(surface);
    if (!win32::makeFrameBitmap(surface, width, height)) return {};
    return surface.frameTarget;
}

namespace {
std::atomic<std::uint64_t> softwarePuts{0};
}  // namespace

std::uint64_t softwarePutCount() { return softwarePuts.load(); }

void presentFrame(PlatformSurface& surface, bool show, const FrameRows& rows) {
    if (surface.kind == SurfaceKind::Software) {
        if (win32::presentSoftwareFrame(surface, show, rows)) softwarePuts.fetch_add(1);
        return;
    }
    SwapBuffers(surface.windowDC);
    // Shown only after the swap, so the window is never visible without a frame.
    if (show) ShowWindow(surface.window, SW_SHOWNA);
}

void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    if (!surface.window) return;
    MoveWindow(surface.window, 0, 0, width, height, FALSE);
}

void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount) {
    wglMakeCurrent(nullptr, nullptr);
    if (surface && surface->memoryDC) DeleteDC(surface->memoryDC);
    for (std::size_t i = 0; i < fontCount; ++i) {
        if (fonts[i]) DeleteObject(win32::toHfont(fonts[i]));
    }
    if (!surface) return;
    if (surface->window) SetWindowLongPtrW(surface->window, GWLP_USERDATA, 0);  // no more repaints from the frame
    if (surface->glContext) wglDeleteContext(surface->glContext);
    if (surface->frameDC) {
        win32::releaseFrameBitmap(*surface);
        DeleteDC(surface->frameDC);
    }
    surface->memoryFrame.release();
    if (surface->windowDC && surface->window) ReleaseDC(surface->window, surface->windowDC);
    if (surface->window) DestroyWindow(surface->window);
    delete surface;
}

}  // namespace platform
}  // namespace glsurface
