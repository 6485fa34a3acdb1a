// The window-seam tests' host on Windows: the program's one visible host
// window (sharedHost). A GL child window never reaches the screen under every
// Windows implementation we test on, so an OpenGl surface's frame is read
// from its context's back buffer, which still holds it after the swap; a
// Software surface's is read from the screen.
#include "support/window_host.h"

#include <string>

#include "platform/gl.h"
#include "platform/win32/platform_surface.h"
#include "support/win32_host.h"
#include "support/win32_screen.h"

namespace glsurface::test {

namespace {

// Turns the integer handle the tests pass around back into an HWND; windowExists uses it.
HWND windowFrom(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

// The current context's frame against expected(x, y), rows from the top.
::testing::AssertionResult backBufferShows(int width, int height,
                                           const std::function<std::uint32_t(int, int)>& expected) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4, 0x5A);
    // With a pack alignment of 1, rows are packed at exactly width * 4 bytes, which the index
    // arithmetic below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int row = 0; row < height; ++row) {
        // glReadPixels returns rows from the bottom, so buffer row 0 is screen row height - 1. For
        // example, with a height of 60, row 0 is checked as y = 59.
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(row) * width + x) * 4];
            // RGBA bytes are packed into 0xRRGGBB; the alpha byte p[3] is ignored.
            const std::uint32_t got = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            if (got != expected(x, y)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got
                                                     << ", expected 0x" << expected(x, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Windows has a single software path, so neither variant uses sharedMemory.
std::vector<SurfaceVariant> surfaceVariants() {
    return {{SurfaceKind::OpenGl, "OpenGl", false}, {SurfaceKind::Software, "Software", false}};
}

// These are no-ops because there is only one software path to choose.
void useSurfaceVariant(const SurfaceVariant&) {}
void resetSurfaceVariant() {}

// Points at the program-wide sharedHost without owning it, so deleting State leaves the host
// window alive for the next test.
struct WindowHost::State {
    HostWindow* host = nullptr;
};

WindowHost::WindowHost() : state_(new State) { state_->host = &sharedHost(); }
WindowHost::~WindowHost() {
    // Delivers messages still queued for this thread before the state is freed; the shared host
    // window itself is not destroyed.
    HostWindow::pump();
    delete state_;
}

// False when the shared host could not create its window.
bool WindowHost::ok() const { return state_->host->hwnd() != nullptr; }

std::uintptr_t WindowHost::parent() const { return state_->host->handle(); }

std::vector<std::uintptr_t> WindowHost::badParents() {
    // A child is created and destroyed at once, so its handle is one that was a window but no
    // longer is. GetModuleHandleW(nullptr) is this program's instance.
    const HWND destroyed = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, state_->host->hwnd(), nullptr,
                                           GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(destroyed);
    // The entries are, in order: null, an arbitrary integer, and the just-destroyed handle.
    return {0, 0x7FFFFFF0u, reinterpret_cast<std::uintptr_t>(destroyed)};
}

std::size_t WindowHost::children() { return childrenOf(state_->host->hwnd()).size(); }

std::uintptr_t WindowHost::windowOf(const PlatformSurface& surface) const {
    return reinterpret_cast<std::uintptr_t>(surface.window);
}

WindowBox WindowHost::boxOf(const PlatformSurface& surface) {
    // Pumps first so that queued moves and sizes are applied before the rectangles are read.
    HostWindow::pump();
    const RECT r = rectInParent(surface.window);
    RECT client{};
    GetClientRect(surface.window, &client);
    // The outer width from rectInParent equals the client width only when the window has no
    // border. The client rectangle starts at (0, 0), so its right and bottom are the width and
    // height.
    EXPECT_EQ(r.right - r.left, client.right) << "the window has a border";
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(client.right),
            static_cast<int>(client.bottom)};
}

bool WindowHost::isChildOfHost(const PlatformSurface& surface) {
    return GetParent(surface.window) == state_->host->hwnd();
}

// Returns false for the destroyed handle from badParents and for 0.
bool WindowHost::windowExists(std::uintptr_t window) { return IsWindow(windowFrom(window)); }

bool WindowHost::visible(const PlatformSurface& surface) {
    // Pumps so that a show or hide still in the queue is reflected.
    HostWindow::pump();
    return IsWindowVisible(surface.window);
}

void WindowHost::hide(const PlatformSurface& surface) {
    ShowWindow(surface.window, SW_HIDE);
    HostWindow::pump();
}

::testing::AssertionResult WindowHost::shows(PlatformSurface& surface, int width, int height,
                                             const std::function<std::uint32_t(int, int)>& expected) {
    // Software frames are read from the screen. OpenGl frames are read from the back buffer, which
    // needs the surface's context current first.
    if (surface.kind == SurfaceKind::Software) return screenShows(surface.window, width, height, expected);
    platform::makeCurrentIfNeeded(surface);
    return backBufferShows(width, height, expected);
}

::testing::AssertionResult WindowHost::pointerPassesThrough(const PlatformSurface& surface) {
    // Sends the message straight to the surface's window procedure for the screen point (5, 5).
    // HTTRANSPARENT lets Windows hand the pointer to the window beneath.
    const LRESULT hit = SendMessageW(surface.window, WM_NCHITTEST, 0, MAKELPARAM(5, 5));
    if (hit != HTTRANSPARENT) return ::testing::AssertionFailure() << "WM_NCHITTEST gives " << hit;
    return ::testing::AssertionSuccess();
}

void WindowHost::pump() { HostWindow::pump(); }

bool contextIsCurrent() { return wglGetCurrentContext() != nullptr; }

// Always 0 because frames never travel through System V shared memory here.
int sharedMemorySegments() { return 0; }

// Sums the process's GDI and USER object counts, for before-and-after comparisons.
int heldHandles() {
    return static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) +
                            GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

// Always true, because on Windows this run does the checks itself; the filter is unused.
bool runsWithoutDisplay(const char*) { return true; }

::testing::AssertionResult isWindowless(const PlatformSurface& surface) {
    if (surface.window) return ::testing::AssertionFailure() << "the probe has a window";
    // A probe must not leave any surface window behind on the calling thread.
    if (surfaceWindowsOfThisThread() != 0) {
        return ::testing::AssertionFailure() << "a surface window exists on this thread";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace glsurface::test
