// Attached surfaces and the probe on Windows, through the exported functions
// and the Win32 API, what only Windows has: the window class and style, the
// window procedure, the viewport, the probe's hidden window, the swap
// interval, many cycles. What every OS's attached surface does is in
// test_attached_surface.cpp. A GL child window never reaches the screen under every
// Windows implementation we test on, so frames are read on the GL side: the
// context that gpu_render leaves current still holds the frame in its back
// buffer after the swap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "platform/gl.h"
#include "support/win32_host.h"

namespace {

using glsurface::test::HostWindow;

// What the probe returns for an empty stream: alpha 0xFF in the top byte and zero red, green and
// blue.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Reads the current context's frame and checks every pixel is `rgb`; names
// the first pixel that is not.
::testing::AssertionResult frameIs(int width, int height, std::uint32_t rgb) {
    // The buffer is prefilled with 0x5A rather than zero, so a read that writes nothing cannot
    // pass as a black frame.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4, 0x5A);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns rows bottom-up, so y = 0 here is the window's bottom row; the failure message
    // turns it into a row counted from the top.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            // Red, green and blue are packed as 0xRRGGBB, the same form as the colours handed to
            // gpu_render, and alpha is ignored. For example, bytes 11 22 33 FF give 0x112233.
            const std::uint32_t got = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            if (got != rgb) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << (height - 1 - y) << " from the top) is 0x" << std::hex << got
                       << ", expected 0x" << rgb;
            }
        }
    }
    return ::testing::AssertionSuccess();
}


// Attaches one surface for a test's scope and finds its window as the host's child that was not
// there before. The members are declared in order before, handle, window, so the child list is
// taken before gpu_attach runs. Copying is deleted so each handle is detached exactly once.
struct Attached {
    explicit Attached(const HostWindow& host = glsurface::test::sharedHost(), int width = 64, int height = 48)
        : before(glsurface::test::childrenOf(host.hwnd())),
          handle(gpu_attach(host.handle(), width, height)),
          window(glsurface::test::newChild(host.hwnd(), before)) {}
    ~Attached() { gpu_detach(handle); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    std::vector<HWND> before;
    GlsSurfaceHandle handle;
    HWND window;
};

TEST(Win32Surface, TheWindowIsOfTheSurfaceClassAndAPlainChild) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached s(host, 64, 48);
    ASSERT_NE(s.handle, nullptr);
    ASSERT_NE(s.window, nullptr);

    wchar_t className[64] = {};
    GetClassNameW(s.window, className, 64);
    EXPECT_EQ(std::wstring(className), L"TesselGLSurface");
    const LONG_PTR style = GetWindowLongPtrW(s.window, GWL_STYLE);
    // The masked bits must leave just a child that clips its siblings. It must not be a popup,
    // must not clip its own children, and must not be visible before the first render.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN),
              WS_CHILD | WS_CLIPSIBLINGS);
    // The only extended style allowed is WS_EX_NOPARENTNOTIFY.
    EXPECT_EQ(GetWindowLongPtrW(s.window, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_NOPARENTNOTIFY), 0);
}

TEST(Win32Surface, RenderSetsTheViewportToTheNewSize) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached s(host, 40, 30);
    ASSERT_NE(s.handle, nullptr);
    gpu_render(s.handle, nullptr, 0, 0x0000FF, 0);

    struct Case {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{120, 90, 120, 90}, {17, 33, 17, 33}, {0, -4, 1, 1}, {-1, 25, 1, 25}};
    for (const Case& c : cases) {
        gpu_resize(s.handle, c.width, c.height);
        // Messages are pumped between the resize and the render, as a host's loop would.
        HostWindow::pump();
        gpu_render(s.handle, nullptr, 0, 0x00FF00, 0);
        GLint viewport[4] = {};
        // The viewport is read from the context that gpu_render leaves current.
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(viewport[3], c.expectedHeight) << c.width << "x" << c.height;
    }
}

TEST(Win32Surface, NullHandleIsIgnoredWithoutTouchingTheCurrentContext) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached s(host);
    ASSERT_NE(s.handle, nullptr);
    // The context current before the null-handle calls must still be current after them, and the
    // surface's window must keep its 64-pixel width.
    const HGLRC current = wglGetCurrentContext();
    ASSERT_NE(current, nullptr);
    const std::uint8_t f = 'F';
    gpu_render(nullptr, &f, 1, 0xFFFFFF, 0);
    gpu_resize(nullptr, 5, 5);
    gpu_detach(nullptr);
    EXPECT_EQ(wglGetCurrentContext(), current);
    RECT client{};
    GetClientRect(s.window, &client);
    EXPECT_EQ(client.right, 64);
}

TEST(Win32Surface, WindowProcedure) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached s(host);
    ASSERT_NE(s.handle, nullptr);

    gpu_render(s.handle, nullptr, 0, 0, 0);  // shown: only visible windows collect update regions
    InvalidateRect(s.window, nullptr, FALSE);
    // Confirms that the window is invalid first, so the check after WM_PAINT shows that the
    // procedure validated it.
    ASSERT_TRUE(GetUpdateRect(s.window, nullptr, FALSE));
    EXPECT_EQ(SendMessageW(s.window, WM_PAINT, 0, 0), 0);
    EXPECT_FALSE(GetUpdateRect(s.window, nullptr, FALSE)) << "WM_PAINT must validate the window";

    const HDC dc = GetDC(s.window);
    // Returning 1 reports the background as erased, so nothing is painted under the GL frame.
    EXPECT_EQ(SendMessageW(s.window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(s.window, dc);

    // HTTRANSPARENT sends mouse hit tests on to the window beneath.
    EXPECT_EQ(SendMessageW(s.window, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTTRANSPARENT);
    // Any other message goes to the default procedure.
    EXPECT_EQ(SendMessageW(s.window, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST(Win32Surface, AProbeBesideASurfaceTakesItsWindowWithIt) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached s(host, 24, 24);
    ASSERT_NE(s.handle, nullptr);
    gpu_render(s.handle, nullptr, 0, 0x0000FF, 0);
    EXPECT_EQ(gpu_probe_pixel(nullptr, 0, 8, 8, 0, 0), kOpaqueBlack);
    // The probe makes its own window and must destroy it, so only the attached surface's window
    // remains.
    EXPECT_EQ(glsurface::test::surfaceWindowsOfThisThread(), 1) << "the probe window must be gone";
}

TEST(Win32Surface, TwoSurfacesEachDrawIntoTheirOwnContext) {
    HostWindow& host = glsurface::test::sharedHost();
    Attached a(host, 20, 20), b(host, 30, 10);
    ASSERT_NE(a.handle, nullptr);
    ASSERT_NE(b.handle, nullptr);
    ASSERT_NE(a.window, b.window);
    gpu_render(a.handle, nullptr, 0, 0x112233, 0);
    // gpu_render makes its surface's own context current; comparing HGLRC values shows that the
    // two surfaces switch contexts and that a returns to its first one.
    const HGLRC contextA = wglGetCurrentContext();
    EXPECT_TRUE(frameIs(20, 20, 0x112233));
    gpu_render(b.handle, nullptr, 0, 0x445566, 0);
    EXPECT_NE(wglGetCurrentContext(), contextA);
    EXPECT_TRUE(frameIs(30, 10, 0x445566));
    gpu_render(a.handle, nullptr, 0, 0x778899, 0);
    EXPECT_EQ(wglGetCurrentContext(), contextA);
    EXPECT_TRUE(frameIs(20, 20, 0x778899));
}

TEST(Win32Probe, EmptyStreamIsOpaqueBlackAtEveryCorner) {
    struct Case {
        int width, height, x, y;
    } cases[] = {{16, 12, 0, 0}, {16, 12, 15, 0}, {16, 12, 0, 11}, {16, 12, 15, 11}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(gpu_probe_pixel(nullptr, 0, c.width, c.height, c.x, c.y), kOpaqueBlack)
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        // Each probe leaves no GL context current.
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
    }
}

TEST(Win32Probe, ProbeWindowIsNeverLeftBehind) {
    const int before = glsurface::test::surfaceWindowsOfThisThread();
    for (int i = 0; i < 5; ++i) gpu_probe_pixel(nullptr, 0, 8, 8, 0, 0);
    EXPECT_EQ(glsurface::test::surfaceWindowsOfThisThread(), before);
}

TEST(Win32Vsync, AttachSetsTheIntervalTheVariableAsks) {
    using GetInterval = int(WINAPI*)();
    struct Case {
        const char* value;
        int interval;
    } cases[] = {{"1", 1}, {"0", 0}, {"1x", 1}, {"", 0}};
    HostWindow& host = glsurface::test::sharedHost();
    for (const Case& c : cases) {
        // The variable is set before each attach, and each case expects the interval to follow it:
        // "1x" reads as 1 and an empty value as 0.
        _putenv_s("TESSELKIT_VSYNC", c.value);
        Attached s(host, 8, 8);
        ASSERT_NE(s.handle, nullptr);
        const PROC entry = wglGetProcAddress("wglGetSwapIntervalEXT");
        // A skip here ends the whole test at its first case.
        if (!entry) GTEST_SKIP() << "the driver has no swap-interval extension";
        // PROC is converted to the typed function pointer through a plain function-pointer type.
        const auto getInterval = reinterpret_cast<GetInterval>(reinterpret_cast<void (*)()>(entry));
        EXPECT_EQ(getInterval(), c.interval) << "TESSELKIT_VSYNC=\"" << c.value << "\"";
    }
    // An empty value removes the variable, so later tests attach without it.
    _putenv_s("TESSELKIT_VSYNC", "");
}

TEST(Win32Stress, ManyAttachDetachCyclesAndProbes) {
    HostWindow& host = glsurface::test::sharedHost();
    for (int i = 0; i < 200; ++i) {
        // Widths cycle through 16 to 22 (i % 7), so the size changes between consecutive cycles.
        GlsSurfaceHandle h = gpu_attach(host.handle(), 16 + i % 7, 16);
        ASSERT_NE(h, nullptr) << "cycle " << i;
        gpu_render(h, nullptr, 0, i, 0);
        gpu_detach(h);
        // Messages are pumped only every 50 cycles, so most attach and detach pairs run back to
        // back.
        if (i % 50 == 0) HostWindow::pump();
    }
    // Every detach must have destroyed its child window.
    EXPECT_TRUE(glsurface::test::childrenOf(host.hwnd()).empty());
    for (int i = 0; i < 200; ++i) {
        // Probe coordinates cycle over x 0 to 3 and y 0 to 2 inside a 4x4 frame.
        ASSERT_EQ(gpu_probe_pixel(nullptr, 0, 4, 4, i % 4, i % 3), kOpaqueBlack) << "probe " << i;
    }
    // No surface window of this thread may remain: each attached window was detached, and no probe
    // left its window behind.
    EXPECT_EQ(glsurface::test::surfaceWindowsOfThisThread(), 0);
}

}  // namespace
