// Software surfaces on Windows, what only Windows has: the window has no
// pixel format, repaints its last frame when asked to, and gives back every
// GDI object; frames are read back from the screen through GDI, so these
// tests see what a user would. What every OS's surface does is in
// test_window_seam.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/renderer_choice.h"
#include "frame/surface.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "platform/fonts.h"
#include "platform/win32/platform_surface.h"
#include "platform/window.h"
#include "support/damage_frames.h"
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

// ---- kept frames: only what changed is drawn and put -------------------------

namespace {

// A surface that keeps its frames against a probe drawing every frame whole
// (same history of fonts and atlas): after each frame of a seeded sequence of
// edits, the kept frame in memory and the screen (GDI read-back) equal the
// whole redraw; some frames put runs of rows apart, unchanged frames put
// nothing, and WM_PAINT still repaints the kept frame.
TEST(Win32SoftwareSurface, KeptFramesEqualWholeRedrawsAfterEveryEdit) {
    const std::vector<glsurface::test::DamageFrame> frames = glsurface::test::damageSequence(1, 40);
    HostWindow& host = glsurface::test::sharedHost();
    glsurface::Surface kept, whole;
    ASSERT_TRUE(glsurface::createSurfaceWindow(kept, host.handle(), frames[0].width, frames[0].height, true,
                                               SurfaceKind::Software));
    ASSERT_TRUE(
        glsurface::createSurfaceWindow(whole, 0, frames[0].width, frames[0].height, false, SurfaceKind::Software));
    ASSERT_TRUE(kept.damage.tracking);
    int partial = 0, nothing = 0, apart = 0;
    std::vector<std::uint8_t> expected;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const glsurface::test::DamageFrame& frame = frames[f];
        SCOPED_TRACE("frame " + std::to_string(f) + ": " + frame.edit);
        for (glsurface::Surface* s : {&kept, &whole}) {
            s->width = frame.width;
            s->height = frame.height;
            s->powerOfTwoText = frame.powerOfTwoText;
        }
        platform::moveWindow(*kept.platform, frame.width, frame.height);
        const std::uint64_t puts = platform::softwarePutCount();
        glsurface::drawFrame(kept, frame.stream.data(), frame.stream.size(), frame.background);
        glsurface::presentDrawnFrame(kept);
        glsurface::drawFrame(whole, frame.stream.data(), frame.stream.size(), frame.background);
        const glsurface::PixelRect rows = kept.damage.lastRows;
        if (rows.empty()) {
            ++nothing;
            EXPECT_EQ(platform::softwarePutCount(), puts) << "an unchanged frame puts nothing";
        } else {
            EXPECT_EQ(platform::softwarePutCount(), puts + 1);
            if (rows.height < frame.height) ++partial;
            if (kept.damage.lastRuns.count > 1) ++apart;
        }
        const std::size_t bytes = static_cast<std::size_t>(frame.width) * frame.height * 4;
        std::vector<std::uint8_t> got(bytes);
        expected.assign(bytes, 0);
        whole.renderer->readPixels(0, 0, frame.width, frame.height, expected.data(), frame.width * 4u,
                                   glsurface::PixelOrder::Bgra);
        kept.renderer->readPixels(0, 0, frame.width, frame.height, got.data(), frame.width * 4u,
                                  glsurface::PixelOrder::Bgra);
        ASSERT_TRUE(got == expected) << "the kept frame in memory";
        const int width = frame.width;
        ASSERT_TRUE(screenShows(kept.platform->window, frame.width, frame.height, [&](int x, int y) {
            return glsurface::test::rgbAt(expected, width, x, y);
        }));
    }
    EXPECT_GT(partial, 3) << "frames that put part of the window";
    EXPECT_GT(nothing, 1) << "frames that put nothing";
    EXPECT_GT(apart, 0) << "frames that put runs of rows apart";

    // The window loses its pixels: WM_PAINT puts the kept frame back.
    const glsurface::test::DamageFrame& last = frames.back();
    const int width = last.width;
    InvalidateRect(kept.platform->window, nullptr, FALSE);
    EXPECT_TRUE(screenShows(kept.platform->window, last.width, last.height,
                            [&](int x, int y) { return glsurface::test::rgbAt(expected, width, x, y); }));
    glsurface::releaseSurfaceObjects(kept);
    glsurface::releaseSurfaceObjects(whole);
}

}  // namespace
