// Attached surfaces on X11, what only X11 has: the window mapped once and
// drawn into alone, streams drawn upright at each size, the frame
// gpu_render_image returns on screen, a host destroying its window first,
// pointer motion reaching the host, two hosts, the swap interval, the probe
// without any display, and resource use over many cycles. What every OS's
// attached surface does is in test_attached_surface.cpp.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "support/x11_host_test.h"
#include "support/x11_no_display.h"
#include "support/x11_window_pixels.h"

namespace {

using glsurface::test::isNoDisplayRun;
using glsurface::test::kHostColor;
using glsurface::test::kHostWidth;
using glsurface::test::pixelRgb;
using glsurface::test::runWithoutDisplay;
using glsurface::test::windowRegionIs;

// The library's OpenGL surfaces under the host window; pointer motion over
// the host is read too.
class X11Surface : public glsurface::test::X11HostTest {
protected:
    X11Surface() : X11HostTest(PointerMotionMask | StructureNotifyMask) {}

    GlsSurfaceHandle attach(int width, int height) {
        return gpu_attach(static_cast<GlsNativeWindow>(host), width, height);
    }

    // Every pixel of the window has colour `rgb` (0xRRGGBB), read from the
    // window on the server; names the first wrong pixel.
    ::testing::AssertionResult windowIs(Window w, int width, int height, std::uint32_t rgb) {
        return windowRegionIs(display, w, 0, 0, width, height, rgb);
    }
};

TEST_F(X11Surface, TheSurfaceDrawsNowhereButInItsOwnWindow) {
    for (std::int32_t background : {0x123456, 0, -1, INT32_MIN, 0x7F00FF00}) {
        SCOPED_TRACE(::testing::Message() << "background " << std::hex << background);
        GlsSurfaceHandle s = attach(50, 40);
        ASSERT_NE(s, nullptr);
        gpu_render(s, nullptr, 0, background, 0);
        XImage* outside = XGetImage(display, host, 60, 60, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(outside, nullptr);
        EXPECT_EQ(pixelRgb(outside, XGetPixel(outside, 0, 0)), kHostColor);
        XDestroyImage(outside);
        gpu_detach(s);
    }
}

TEST_F(X11Surface, OnlyTheFirstRenderMapsTheWindow) {
    GlsSurfaceHandle s = attach(30, 30);
    ASSERT_NE(s, nullptr);
    const Window w = surfaceWindow();
    XSelectInput(display, w, StructureNotifyMask);
    XSync(display, False);
    for (int i = 0; i < 3; ++i) gpu_render(s, nullptr, 0, 0x00FF00, 0);
    XSync(display, False);
    int maps = 0;
    XEvent e;
    while (XCheckTypedWindowEvent(display, w, MapNotify, &e)) ++maps;
    EXPECT_EQ(maps, 1);
    gpu_detach(s);
}

TEST_F(X11Surface, StreamsDrawUprightIntoTheWindowAtEachSize) {
    // A bar along the top edge and a square in the bottom-right corner: the
    // window's rows run from the top and the projection follows gpu_resize.
    struct Case {
        int width, height;
    } sizes[] = {{40, 30}, {70, 50}, {25, 60}};
    GlsSurfaceHandle s = attach(sizes[0].width, sizes[0].height);
    ASSERT_NE(s, nullptr);
    const Window w = surfaceWindow();
    for (const Case& c : sizes) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        gpu_resize(s, c.width, c.height);
        glsurface::StreamWriter stream;
        stream.rectangle(0, 0, float(c.width), 3, 0xFF0000)
            .rectangle(float(c.width - 5), float(c.height - 5), 5, 5, 0x00FF00);
        gpu_render(s, stream.data(), stream.size(), 0x0000FF, 0);
        EXPECT_TRUE(windowRegionIs(display, w, 0, 0, c.width, 3, 0xFF0000));
        EXPECT_TRUE(windowRegionIs(display, w, 0, 3, c.width - 5, c.height, 0x0000FF));
        EXPECT_TRUE(windowRegionIs(display, w, c.width - 5, c.height - 5, c.width, c.height, 0x00FF00));
    }
    gpu_detach(s);
}

TEST_F(X11Surface, TheWindowShowsTheFrameGpuRenderImageReturns) {
    constexpr int kW = 90, kH = 40;
    glsurface::StreamWriter stream;
    stream.rectangle(0, 0, 30, 20, 0x336699)
        .textBox(0, 0, 90, 40, 0x000000, 15.0f, 0, u"Same frame")
        .line(0, 35, 90, 35, 0xAA0000, 1.0f);
    GlsSurfaceHandle s = attach(kW, kH);
    ASSERT_NE(s, nullptr);
    gpu_render(s, stream.data(), stream.size(), 0xF0F0F0, 0);
    std::vector<std::uint8_t> pixels(kW * kH * 4);
    ASSERT_EQ(gpu_render_image(stream.data(), stream.size(), kW, kH, 0xF0F0F0, 0, pixels.data(), kW * 4), 0);
    XSync(display, False);
    XImage* image = XGetImage(display, surfaceWindow(), 0, 0, kW, kH, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int differing = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* p = &pixels[(y * kW + x) * 4];
            const std::uint32_t fromImage = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            const std::uint32_t onScreen = pixelRgb(image, XGetPixel(image, x, y));
            if (fromImage != onScreen && differing++ == 0) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): window " << std::hex << onScreen << ", image "
                              << fromImage;
            }
        }
    }
    XDestroyImage(image);
    EXPECT_EQ(differing, 0);
    gpu_detach(s);
}

TEST_F(X11Surface, HostDestroyingItsWindowFirstDoesNotEndTheProcess) {
    GlsSurfaceHandle s = attach(20, 20);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x00FF00, 0);
    XDestroyWindow(display, host);  // takes the surface window with it
    XSync(display, False);
    host = 0;
    gpu_render(s, nullptr, 0, 0xFF0000, 0);
    gpu_resize(s, 30, 30);
    gpu_render(s, nullptr, 0, 0xFF0000, 0);
    gpu_detach(s);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(X11Surface, PointerPassesThroughToTheParent) {
    GlsSurfaceHandle s = attach(100, 100);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x0000FF, 0);
    const Window w = surfaceWindow();

    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, w, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    EXPECT_EQ(count, 0) << "the input shape is not empty";

    // Motion over the surface goes to the host window itself, not through a child.
    XSync(display, False);
    XEvent e;
    while (XCheckTypedWindowEvent(display, host, MotionNotify, &e)) {
    }
    XWarpPointer(display, None, host, 0, 0, 0, 0, 150, 120);  // outside the surface first
    XWarpPointer(display, None, host, 0, 0, 0, 0, 40, 50);    // then over it
    XSync(display, False);
    bool sawMotionOverSurface = false;
    while (XCheckTypedWindowEvent(display, host, MotionNotify, &e)) {
        if (e.xmotion.x == 40 && e.xmotion.y == 50) {
            sawMotionOverSurface = true;
            EXPECT_EQ(e.xmotion.subwindow, static_cast<Window>(None));
        }
    }
    EXPECT_TRUE(sawMotionOverSurface);

    Window root = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned int mask = 0;
    ASSERT_TRUE(XQueryPointer(display, host, &root, &child, &rx, &ry, &x, &y, &mask));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(child, static_cast<Window>(None)) << "the pointer lands in the surface window";
    gpu_detach(s);
}

TEST_F(X11Surface, TwoSurfacesEachDrawIntoTheirOwnWindow) {
    // Beside the first host, not over it: obscured pixels cannot be read back.
    const Window secondHost =
        XCreateSimpleWindow(display, DefaultRootWindow(display), kHostWidth + 20, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, secondHost);
    XSync(display, False);
    GlsSurfaceHandle a = attach(30, 30);
    GlsSurfaceHandle b = gpu_attach(static_cast<GlsNativeWindow>(secondHost), 30, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Window wa = surfaceWindow();
    gpu_render(a, nullptr, 0, 0xFF0000, 0);
    gpu_render(b, nullptr, 0, 0x0000FF, 0);
    gpu_render(a, nullptr, 0, 0xFFFF00, 0);  // must switch back to its own context
    EXPECT_TRUE(windowIs(wa, 30, 30, 0xFFFF00));
    gpu_detach(b);
    gpu_render(a, nullptr, 0, 0x00FF00, 0);  // after another surface's detach left nothing current
    EXPECT_TRUE(windowIs(wa, 30, 30, 0x00FF00));
    gpu_detach(a);
    XDestroyWindow(display, secondHost);
}

TEST_F(X11Surface, RendersWithTheSwapIntervalSetToOne) {
    setenv("TESSELKIT_VSYNC", "1", 1);
    GlsSurfaceHandle s = attach(16, 16);
    unsetenv("TESSELKIT_VSYNC");
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) gpu_render(s, nullptr, 0, 0x203040, 0);
    EXPECT_TRUE(windowIs(surfaceWindow(), 16, 16, 0x203040));
    gpu_detach(s);
}

// ---- the probe without any display ----------------------------------------

TEST(NoDisplay, ProbeWorksAndAttachFails) {
    if (!isNoDisplayRun()) {
        EXPECT_EQ(runWithoutDisplay("NoDisplay.ProbeWorksAndAttachFails"), 0);
        return;
    }
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(gpu_probe_pixel(nullptr, 0, 8, 8, 2, 3), 0xFF000000u);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    glsurface::OffscreenOptions options;
    options.background = 0x336699;
    glsurface::FrameImage image;
    ASSERT_TRUE(glsurface::renderOffscreen(nullptr, 0, 5, 4, options, image));
    EXPECT_EQ(image.pixel(4, 3) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(gpu_attach(1, 10, 10), nullptr);
}

// ---- resources over many cycles --------------------------------------------

int openFileDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsMeasurable = false;  // the sanitizer's allocator bypasses malloc's counters
#else
constexpr bool kHeapIsMeasurable = true;
#endif

constexpr std::size_t kHeapSlack = 64 * 1024;

TEST_F(X11Surface, AttachDetachCyclesLeaveNothingBehind) {
    auto cycle = [&] {
        GlsSurfaceHandle s = attach(24, 24);
        ASSERT_NE(s, nullptr);
        gpu_render(s, nullptr, 0, 0x102030, 0);
        gpu_resize(s, 30, 20);
        gpu_render(s, nullptr, 0, 0x102030, 0);
        gpu_detach(s);
    };
    // Warm-up: one-time connections, driver caches and the allocator's pools
    // settle within the first hundred or so cycles.
    for (int i = 0; i < 100; ++i) cycle();
    const int fds = openFileDescriptors();
    const std::size_t heap = heapInUse();
    for (int i = 0; i < 200; ++i) cycle();
    if (kHeapIsMeasurable) {
        EXPECT_LE(heapInUse(), heap + kHeapSlack);
    }
    EXPECT_EQ(openFileDescriptors(), fds);
    EXPECT_TRUE(children().empty());
}

TEST_F(X11Surface, ProbesLeaveNothingBehind) {
    GlsSurfaceHandle s = attach(24, 24);  // probes beside a live surface
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 100; ++i) gpu_probe_pixel(nullptr, 0, 16, 16, 0, 0);
    const int fds = openFileDescriptors();
    const std::size_t heap = heapInUse();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(gpu_probe_pixel(nullptr, 0, 16, 16, 3, 3), 0xFF000000u);
    if (kHeapIsMeasurable) {
        EXPECT_LE(heapInUse(), heap + kHeapSlack);
    }
    EXPECT_EQ(openFileDescriptors(), fds);
    EXPECT_EQ(children().size(), 1u);
    gpu_detach(s);
}

}  // namespace
