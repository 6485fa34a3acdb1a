// Software surfaces on X11, what only X11 has: each of the two paths a frame
// takes to the server (MIT-SHM and plain XPutImage) is taken when asked for,
// the window is mapped once, the shared memory is given back, and a host
// destroying its window first ends nothing. What every OS's surface does is
// in test_window_seam.cpp, which runs over both paths too.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <functional>

#include "frame/frame.h"
#include "frame/surface.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/software_frame.h"
#include "support/damage_frames.h"
#include "support/pixel_pattern.h"
#include "support/window_host.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/x11_host_test.h"
#include "support/x11_window_pixels.h"

namespace {

using glsurface::PixelTarget;
using glsurface::PlatformSurface;
using glsurface::SurfaceKind;
namespace platform = glsurface::platform;
using glsurface::test::fillWithPattern;
using glsurface::test::kHostColor;
using glsurface::test::patternAt;
using glsurface::test::windowPixel;

// How the frame travels to the server in one run of a test.
enum class Path { SharedMemory, PutImage };

const char* pathName(Path p) { return p == Path::SharedMemory ? "MIT-SHM" : "XPutImage"; }

class X11SoftwareSurface : public glsurface::test::X11HostTest {
protected:
    void TearDown() override {
        glsurface::x11::setSharedMemoryAllowed(true);
        X11HostTest::TearDown();
    }

    PlatformSurface* create(Path path, int width, int height) {
        glsurface::x11::setSharedMemoryAllowed(path == Path::SharedMemory);
        return platform::createSurfaceWindow(static_cast<std::uintptr_t>(host), width, height, true,
                                             SurfaceKind::Software);
    }

    // Every pixel of the window's [0, width) x [0, height) against `expected`
    // (0xRRGGBB at column x, row y from the top), as the server holds them.
    ::testing::AssertionResult windowShows(Window w, int width, int height,
                                           const std::function<std::uint32_t(int, int)>& expected) {
        return glsurface::test::windowShows(display, w, 0, 0, width, height, expected);
    }

    std::uint32_t hostPixel(int x, int y) { return windowPixel(display, host, x, y); }

    ::testing::AssertionResult windowShowsPattern(Window w, int width, int height, std::uint32_t seed) {
        return windowShows(w, width, height, [seed](int x, int y) { return patternAt(x, y, seed); });
    }
};

TEST_F(X11SoftwareSurface, EachPathIsTakenAndDrawsOnlyIntoItsWindow) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        PlatformSurface* s = create(path, 64, 48);
        ASSERT_NE(s, nullptr);
        const Window w = surfaceWindow();
        EXPECT_EQ(attributesOf(w).depth, 24);
        // Until the first frame the host's own pixels are there.
        EXPECT_TRUE(windowShows(host, 64, 48, [](int, int) { return kHostColor; }));

        const PixelTarget t = platform::beginSoftwareFrame(*s, 64, 48);
        ASSERT_NE(t.pixels, nullptr);
        EXPECT_EQ(s->frame.sharedMemory, path == Path::SharedMemory) << "the path under test was not taken";
        fillWithPattern(t, 1);
        platform::presentFrame(*s, true);
        EXPECT_TRUE(windowShowsPattern(w, 64, 48, 1));
        // The surface draws nowhere but in its own window.
        EXPECT_EQ(hostPixel(100, 100), kHostColor);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    }
}

TEST_F(X11SoftwareSurface, OnlyTheFirstFrameMapsTheWindow) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        PlatformSurface* s = create(path, 50, 40);
        ASSERT_NE(s, nullptr);
        const Window w = surfaceWindow();
        XSelectInput(display, w, StructureNotifyMask);
        XSync(display, False);  // selected before the library's connection maps it
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            fillWithPattern(platform::beginSoftwareFrame(*s, 50, 40), seed);
            platform::presentFrame(*s, seed == 1);
        }
        XSync(display, False);
        int maps = 0;
        XEvent e;
        while (XCheckTypedWindowEvent(display, w, MapNotify, &e)) ++maps;
        EXPECT_EQ(maps, 1);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    }
}

TEST_F(X11SoftwareSurface, ReleaseGivesBackTheSegmentAndTheWindow) {
    const int segmentsBefore = glsurface::test::sharedMemorySegments();
    PlatformSurface* s = create(Path::SharedMemory, 32, 32);
    ASSERT_NE(s, nullptr);
    fillWithPattern(platform::beginSoftwareFrame(*s, 32, 32), 2);
    platform::presentFrame(*s, true);
    ASSERT_TRUE(s->frame.sharedMemory);
    const int id = s->frame.shm.shmid;
    shmid_ds state{};
    ASSERT_EQ(shmctl(id, IPC_STAT, &state), 0);
    EXPECT_EQ(state.shm_nattch, 2u) << "we and the server";
    EXPECT_EQ(glsurface::test::sharedMemorySegments(), segmentsBefore + 1);
    const Window w = surfaceWindow();

    platform::releaseSurfaceObjects(s, nullptr, 0);
    EXPECT_NE(shmctl(id, IPC_STAT, &state), 0) << "the segment outlived its surface";
    EXPECT_EQ(glsurface::test::sharedMemorySegments(), segmentsBefore);
    EXPECT_TRUE(children().empty());
    hostErrors = 0;
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    XSync(display, False);
    EXPECT_GT(hostErrors, 0) << "the surface window still exists";
}

TEST_F(X11SoftwareSurface, HostDestroyingItsWindowFirstDoesNotEndTheProcess) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        const int segmentsBefore = glsurface::test::sharedMemorySegments();
        PlatformSurface* s = create(path, 20, 20);
        ASSERT_NE(s, nullptr);
        fillWithPattern(platform::beginSoftwareFrame(*s, 20, 20), 1);
        platform::presentFrame(*s, true);
        XDestroyWindow(display, host);
        XSync(display, False);
        host = 0;
        fillWithPattern(platform::beginSoftwareFrame(*s, 20, 20), 2);
        platform::presentFrame(*s, false);
        platform::moveWindow(*s, 30, 30);
        fillWithPattern(platform::beginSoftwareFrame(*s, 30, 30), 3);
        platform::presentFrame(*s, false);
        platform::releaseSurfaceObjects(s, nullptr, 0);
        EXPECT_EQ(glsurface::test::sharedMemorySegments(), segmentsBefore);
        SetUp();  // a new host for the next path
    }
}

// ---- kept frames: only what changed is drawn and put -------------------------

// A surface that keeps its frames against a probe surface drawing every
// frame whole (same history of fonts and atlas): after each frame of a
// seeded sequence of edits, the kept frame in memory and the window equal
// the whole redraw pixel for pixel, over MIT-SHM and XPutImage; some frames
// put only part of the window (some of them runs of rows apart), unchanged
// ones none.
TEST_F(X11SoftwareSurface, KeptFramesEqualWholeRedrawsAfterEveryEdit) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        for (std::uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(pathName(path)) + ", seed " + std::to_string(seed));
            glsurface::x11::setSharedMemoryAllowed(path == Path::SharedMemory);
            const std::vector<glsurface::test::DamageFrame> frames = glsurface::test::damageSequence(seed, 60);
            glsurface::Surface kept, whole;
            ASSERT_TRUE(glsurface::createSurfaceWindow(kept, static_cast<std::uintptr_t>(host), frames[0].width,
                                                       frames[0].height, true, SurfaceKind::Software));
            ASSERT_TRUE(glsurface::createSurfaceWindow(whole, 0, frames[0].width, frames[0].height, false,
                                                       SurfaceKind::Software));
            ASSERT_TRUE(kept.damage.tracking);
            ASSERT_FALSE(whole.damage.tracking);
            const Window w = surfaceWindow();
            int partial = 0, nothing = 0, apart = 0;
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
                    // Nothing drawn, nothing put, unless the window was exposed (by a
                    // resize that grew it, say): then the whole kept frame.
                    EXPECT_LE(platform::softwarePutCount(), puts + 1) << "an unchanged frame puts nothing";
                } else {
                    EXPECT_EQ(platform::softwarePutCount(), puts + 1);
                    if (rows.height < frame.height) ++partial;
                    if (kept.damage.lastRuns.count > 1) ++apart;
                }
                const std::size_t bytes = static_cast<std::size_t>(frame.width) * frame.height * 4;
                std::vector<std::uint8_t> expected(bytes), got(bytes);
                whole.renderer->readPixels(0, 0, frame.width, frame.height, expected.data(), frame.width * 4u,
                                           glsurface::PixelOrder::Bgra);
                kept.renderer->readPixels(0, 0, frame.width, frame.height, got.data(), frame.width * 4u,
                                          glsurface::PixelOrder::Bgra);
                const int width = frame.width;
                std::size_t wrong = 0;
                while (wrong < bytes && got[wrong] == expected[wrong]) ++wrong;
                ASSERT_EQ(wrong, bytes) << "the kept frame in memory differs first at (" << wrong / 4 % width << ", "
                                        << wrong / 4 / width << "); rows drawn " << rows.top << " to "
                                        << rows.bottom();
                ASSERT_TRUE(windowShows(w, frame.width, frame.height, [&](int x, int y) {
                    return glsurface::test::rgbAt(expected, width, x, y);
                }));
            }
            EXPECT_GT(partial, 5) << "frames that put part of the window";
            EXPECT_GT(nothing, 1) << "frames that put nothing";
            EXPECT_GT(apart, 0) << "frames that drew and put runs of rows apart";
            glsurface::releaseSurfaceObjects(kept);
            glsurface::releaseSurfaceObjects(whole);
        }
    }
}

// An unchanged frame puts nothing, yet the window shows the kept frame again
// after the server lost its pixels (an expose): the next present puts it all.
TEST_F(X11SoftwareSurface, AnExposeBringsTheKeptFrameBack) {
    const std::vector<glsurface::test::DamageFrame> frames = glsurface::test::damageSequence(3, 1);
    const glsurface::test::DamageFrame& frame = frames[0];
    glsurface::Surface kept;
    ASSERT_TRUE(glsurface::createSurfaceWindow(kept, static_cast<std::uintptr_t>(host), frame.width, frame.height,
                                               true, SurfaceKind::Software));
    const Window w = surfaceWindow();
    glsurface::drawFrame(kept, frame.stream.data(), frame.stream.size(), frame.background);
    glsurface::presentDrawnFrame(kept);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(frame.width) * frame.height * 4);
    kept.renderer->readPixels(0, 0, frame.width, frame.height, expected.data(), frame.width * 4u,
                              glsurface::PixelOrder::Bgra);
    const int width = frame.width;
    auto shown = [&](int x, int y) { return glsurface::test::rgbAt(expected, width, x, y); };
    ASSERT_TRUE(windowShows(w, frame.width, frame.height, shown));

    // Mapping the window exposed it: the next present may put it all once.
    glsurface::drawFrame(kept, frame.stream.data(), frame.stream.size(), frame.background);
    glsurface::presentDrawnFrame(kept);
    XSync(display, False);
    const std::uint64_t puts = platform::softwarePutCount();
    glsurface::drawFrame(kept, frame.stream.data(), frame.stream.size(), frame.background);
    glsurface::presentDrawnFrame(kept);
    EXPECT_TRUE(kept.damage.lastRows.empty());
    EXPECT_EQ(platform::softwarePutCount(), puts);
    EXPECT_TRUE(windowShows(w, frame.width, frame.height, shown));

    // Paint over the window, then have the server report it exposed.
    GC gc = XCreateGC(display, w, 0, nullptr);
    XSetForeground(display, gc, 0x00FF00);
    XFillRectangle(display, w, gc, 0, 0, static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
    XFreeGC(display, gc);
    XClearArea(display, w, 0, 0, 0, 0, True);
    XSync(display, False);
    glsurface::drawFrame(kept, frame.stream.data(), frame.stream.size(), frame.background);
    glsurface::presentDrawnFrame(kept);
    EXPECT_TRUE(kept.damage.lastRows.empty()) << "nothing was drawn again";
    EXPECT_EQ(platform::softwarePutCount(), puts + 1) << "but everything was put";
    EXPECT_TRUE(windowShows(w, frame.width, frame.height, shown));
    glsurface::releaseSurfaceObjects(kept);
}

}  // namespace
