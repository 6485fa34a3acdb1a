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

#include "platform/window.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/software_frame.h"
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

}  // namespace
