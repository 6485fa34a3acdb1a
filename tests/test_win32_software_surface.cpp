// Software surfaces on Windows, what only Windows has: the window has no
// pixel format, repaints its last frame when asked to, and gives back every
// GDI object; frames are read back from the screen through GDI, so these
// tests see what a user would. What every OS's surface does is in
// test_window_seam.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/renderer_choice.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "platform/fonts.h"
#include "platform/win32/platform_surface.h"
#include "platform/window.h"
#include "support/pixel_pattern.h"
#include "support/win32_host.h"
#include "support/win32_screen.h"
#include "table_frame.h"

namespace {

using glsurface::PixelTarget;
using glsurface::PlatformSurface;
using glsurface::SurfaceKind;
using glsurface::test::HostWindow;
namespace platform = glsurface::platform;
using glsurface::test::fillWithPattern;
using glsurface::test::patternAt;
using glsurface::test::screenShows;

::testing::AssertionResult screenShowsPattern(HWND window, int width, int height, std::uint32_t seed) {
    return screenShows(window, width, height, [seed](int x, int y) { return patternAt(x, y, seed); });
}

PlatformSurface* attachSoftware(int width, int height) {
    return platform::createSurfaceWindow(glsurface::test::sharedHost().handle(), width, height, true,
                                         SurfaceKind::Software);
}

// Fills the window's client area on screen with one colour, drawing straight
// into its device context as some other painter might.
void paintOver(HWND window, COLORREF colour) {
    const HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    GdiFlush();
}

TEST(Win32SoftwareSurface, HasNoPixelFormatNorContextAndATightFrame) {
    PlatformSurface* s = attachSoftware(64, 48);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->window, nullptr);
    EXPECT_EQ(s->glContext, nullptr);
    const HDC dc = GetDC(s->window);
    EXPECT_EQ(GetPixelFormat(dc), 0) << "a Software window must have no pixel format";
    ReleaseDC(s->window, dc);

    const PixelTarget t = platform::beginSoftwareFrame(*s, 64, 48);
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_EQ(t.stride, 64);
    fillWithPattern(t, 1);
    platform::presentFrame(*s, true);
    EXPECT_TRUE(screenShowsPattern(s->window, 64, 48, 1));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST(Win32SoftwareSurface, PaintRequestsRepaintTheLastFrame) {
    PlatformSurface* s = attachSoftware(60, 40);
    ASSERT_NE(s, nullptr);
    // Before any frame, a paint request only validates the window.
    EXPECT_EQ(SendMessageW(s->window, WM_PAINT, 0, 0), 0);
    fillWithPattern(platform::beginSoftwareFrame(*s, 60, 40), 7);
    platform::presentFrame(*s, true);
    ASSERT_TRUE(screenShowsPattern(s->window, 60, 40, 7));

    paintOver(s->window, RGB(0x12, 0x34, 0x56));
    ASSERT_TRUE(screenShows(s->window, 60, 40, [](int, int) { return 0x123456u; }));
    InvalidateRect(s->window, nullptr, FALSE);
    UpdateWindow(s->window);
    EXPECT_FALSE(GetUpdateRect(s->window, nullptr, FALSE)) << "WM_PAINT must validate the window";
    EXPECT_TRUE(screenShowsPattern(s->window, 60, 40, 7));

    // Only the invalid part is repainted; a part outside the frame is left alone.
    platform::moveWindow(*s, 80, 40);
    HostWindow::pump();
    paintOver(s->window, RGB(0x12, 0x34, 0x56));
    const RECT part{10, 5, 70, 25};
    InvalidateRect(s->window, &part, FALSE);
    UpdateWindow(s->window);
    EXPECT_TRUE(screenShows(s->window, 80, 40, [](int x, int y) {
        const bool repainted = x >= 10 && x < 60 && y >= 5 && y < 25;
        return repainted ? patternAt(x, y, 7) : 0x123456u;
    }));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST(Win32SoftwareSurface, ReleaseDestroysTheWindowAndEveryGdiObject) {
    HostWindow& host = glsurface::test::sharedHost();
    PlatformSurface* s = attachSoftware(32, 32);
    ASSERT_NE(s, nullptr);
    glsurface::FontMetrics fm;
    glsurface::PlatformFont* font = platform::createFont(*s, 16, false, fm);
    ASSERT_NE(font, nullptr);
    fillWithPattern(platform::beginSoftwareFrame(*s, 32, 32), 3);
    platform::presentFrame(*s, true);
    const HWND window = s->window;
    const HGDIOBJ objects[] = {s->frameBitmap, s->frameDC, s->memoryDC, reinterpret_cast<HGDIOBJ>(font)};
    for (HGDIOBJ o : objects) ASSERT_NE(GetObjectType(o), 0u);

    platform::releaseSurfaceObjects(s, &font, 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(glsurface::test::childrenOf(host.hwnd()).empty());
    for (HGDIOBJ o : objects) EXPECT_EQ(GetObjectType(o), 0u) << "a GDI object outlived its surface";
}

}  // namespace

// ---- through the exports: what a host's users see -------------------------

namespace {

// The table frame drawn by gpu_render with the software renderer reaches the
// screen pixel for pixel as gpu_render_image renders it: the whole path from
// the stream to the screen.
TEST(Win32SoftwareSurface, ARenderedFrameReachesTheScreenAsTheImageShowsIt) {
    if (glsurface::processRenderer() != glsurface::SurfaceKind::Software) {
        GTEST_SKIP() << "this process draws with OpenGL (GLSURFACE_RENDERER)";
    }
    constexpr int kW = 300, kH = 120;
    glsurface::StreamWriter stream;
    glsurface::examples::buildTableFrame(stream, kW, kH, 5);
    const auto n = static_cast<std::int32_t>(stream.size());
    std::vector<std::uint8_t> image(kW * kH * 4);
    ASSERT_EQ(gpu_render_image(stream.data(), n, kW, kH, 0xFFFFFF, 0, image.data(), kW * 4), 0) << gpu_last_error();

    HostWindow& host = glsurface::test::sharedHost();
    GlsSurfaceHandle s = gpu_attach(host.handle(), kW, kH);
    ASSERT_NE(s, nullptr) << gpu_last_error();
    gpu_render(s, stream.data(), n, 0xFFFFFF, 0);
    const HWND window = GetWindow(host.hwnd(), GW_CHILD);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetPixelFormat(GetDC(window)), 0) << "a window drawn in memory has no pixel format";
    EXPECT_TRUE(screenShows(window, kW, kH, [&image](int x, int y) {
        const std::uint8_t* p = &image[(static_cast<std::size_t>(y) * kW + x) * 4];
        return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }));
    gpu_detach(s);
}

}  // namespace
