// Software surfaces on X11: frames drawn into the memory beginSoftwareFrame
// hands out reach the child window's pixels, over MIT-SHM and over plain
// XPutImage alike; the window keeps the behaviour of the OpenGL one (hidden
// until the first frame, pointer input to the parent, resize, release), its
// shared memory is given back, and the probe needs no display.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/software_frame.h"
#include "support/damage_frames.h"
#include "support/pixel_pattern.h"
#include "text/atlas_wipes.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include "support/x11_host_test.h"
#include "support/x11_no_display.h"
#include "support/x11_window_pixels.h"

namespace {

using glsurface::PixelTarget;
using glsurface::PlatformSurface;
using glsurface::SurfaceKind;
namespace platform = glsurface::platform;
using glsurface::test::fillWithPattern;
using glsurface::test::isNoDisplayRun;
using glsurface::test::kHostColor;
using glsurface::test::kHostHeight;
using glsurface::test::kHostWidth;
using glsurface::test::patternAt;
using glsurface::test::runWithoutDisplay;
using glsurface::test::windowPixel;

// Segments of System V shared memory that this process created and that
// still exist (an attached segment marked for removal is still listed).
int ownSharedSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line);  // the column names
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, size = 0, creator = 0;
        if (fields >> key >> id >> perms >> size >> creator && creator == getpid()) ++count;
    }
    return count;
}

int openFileDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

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

TEST_F(X11SoftwareSurface, FirstFrameMapsTheWindowAndReachesItsPixels) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        PlatformSurface* s = create(path, 64, 48);
        ASSERT_NE(s, nullptr);
        const Window w = surfaceWindow();
        XWindowAttributes a = attributesOf(w);
        EXPECT_EQ(a.map_state, IsUnmapped);
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.width, 64);
        EXPECT_EQ(a.height, 48);
        EXPECT_EQ(a.depth, 24);
        // Until then the host's own pixels are there.
        EXPECT_TRUE(windowShows(host, 64, 48, [](int, int) { return kHostColor; }));

        const PixelTarget t = platform::beginSoftwareFrame(*s, 64, 48);
        ASSERT_NE(t.pixels, nullptr);
        EXPECT_EQ(t.width, 64);
        EXPECT_EQ(t.height, 48);
        EXPECT_GE(t.stride, 64);
        EXPECT_EQ(s->frame.sharedMemory, path == Path::SharedMemory) << "the path under test was not taken";
        fillWithPattern(t, 1);
        EXPECT_EQ(attributesOf(w).map_state, IsUnmapped) << "drawing a frame must not show the window";
        platform::presentFrame(*s, true);
        EXPECT_EQ(attributesOf(w).map_state, IsViewable);
        EXPECT_TRUE(windowShowsPattern(w, 64, 48, 1));
        // The surface draws nowhere but in its own window.
        EXPECT_EQ(hostPixel(100, 100), kHostColor);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    }
}

TEST_F(X11SoftwareSurface, LaterFramesReplaceTheFirstAndDoNotMapAgain) {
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
            EXPECT_TRUE(windowShowsPattern(w, 50, 40, seed)) << "frame " << seed;
        }
        int maps = 0;
        XEvent e;
        while (XCheckTypedWindowEvent(display, w, MapNotify, &e)) ++maps;
        EXPECT_EQ(maps, 1);
        // A host that hides the window keeps it hidden.
        XUnmapWindow(display, w);
        XSync(display, False);
        fillWithPattern(platform::beginSoftwareFrame(*s, 50, 40), 4);
        platform::presentFrame(*s, false);
        EXPECT_EQ(attributesOf(w).map_state, IsUnmapped);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    }
}

TEST_F(X11SoftwareSurface, ResizeThenPresentAtTheNewSize) {
    struct Size {
        int width, height;
    } sizes[] = {{40, 30}, {120, 90}, {17, 61}, {1, 1}, {kHostWidth, kHostHeight}};
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        const int segmentsBefore = ownSharedSegments();
        PlatformSurface* s = create(path, sizes[0].width, sizes[0].height);
        ASSERT_NE(s, nullptr);
        const Window w = surfaceWindow();
        std::uint32_t seed = 10;
        for (const Size& size : sizes) {
            SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
            platform::moveWindow(*s, size.width, size.height);
            const PixelTarget t = platform::beginSoftwareFrame(*s, size.width, size.height);
            ASSERT_NE(t.pixels, nullptr);
            ASSERT_EQ(t.width, size.width);
            ASSERT_EQ(t.height, size.height);
            fillWithPattern(t, ++seed);
            platform::presentFrame(*s, seed == 11);
            const XWindowAttributes a = attributesOf(w);
            EXPECT_EQ(a.width, size.width);
            EXPECT_EQ(a.height, size.height);
            EXPECT_TRUE(windowShowsPattern(w, size.width, size.height, seed));
            // The old buffer went with the old size.
            EXPECT_EQ(ownSharedSegments() - segmentsBefore, path == Path::SharedMemory ? 1 : 0);
        }
        platform::releaseSurfaceObjects(s, nullptr, 0);
        EXPECT_EQ(ownSharedSegments(), segmentsBefore);
    }
}

TEST_F(X11SoftwareSurface, SameSizeKeepsTheBufferAndItsPixels) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        PlatformSurface* s = create(path, 30, 20);
        ASSERT_NE(s, nullptr);
        const PixelTarget first = platform::beginSoftwareFrame(*s, 30, 20);
        ASSERT_NE(first.pixels, nullptr);
        fillWithPattern(first, 5);
        platform::presentFrame(*s, true);
        const PixelTarget again = platform::beginSoftwareFrame(*s, 30, 20);
        EXPECT_EQ(again.pixels, first.pixels);
        EXPECT_EQ(again.stride, first.stride);
        EXPECT_EQ(again.pixels[static_cast<std::size_t>(19) * again.stride + 29], 0xFF000000u | patternAt(29, 19, 5));
        platform::releaseSurfaceObjects(s, nullptr, 0);
    }
}

TEST_F(X11SoftwareSurface, FrameSidesAreRaisedToOneAndCapped) {
    PlatformSurface* s = create(Path::SharedMemory, 10, 10);
    ASSERT_NE(s, nullptr);
    struct Case {
        int width, height, expectW, expectH;
    } cases[] = {{0, 0, 1, 1}, {-3, 4, 1, 4}, {INT32_MIN, 2, 1, 2}, {3, INT32_MAX, 3, platform::kMaxSoftwareFrameSide}};
    for (const Case& c : cases) {
        const PixelTarget t = platform::beginSoftwareFrame(*s, c.width, c.height);
        ASSERT_NE(t.pixels, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(t.width, c.expectW);
        EXPECT_EQ(t.height, c.expectH);
    }
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_F(X11SoftwareSurface, ReleaseGivesBackTheSegmentAndTheWindow) {
    const int segmentsBefore = ownSharedSegments();
    PlatformSurface* s = create(Path::SharedMemory, 32, 32);
    ASSERT_NE(s, nullptr);
    fillWithPattern(platform::beginSoftwareFrame(*s, 32, 32), 2);
    platform::presentFrame(*s, true);
    ASSERT_TRUE(s->frame.sharedMemory);
    const int id = s->frame.shm.shmid;
    shmid_ds state{};
    ASSERT_EQ(shmctl(id, IPC_STAT, &state), 0);
    EXPECT_EQ(state.shm_nattch, 2u) << "we and the server";
    EXPECT_EQ(ownSharedSegments(), segmentsBefore + 1);
    const Window w = surfaceWindow();

    platform::releaseSurfaceObjects(s, nullptr, 0);
    EXPECT_NE(shmctl(id, IPC_STAT, &state), 0) << "the segment outlived its surface";
    EXPECT_EQ(ownSharedSegments(), segmentsBefore);
    EXPECT_TRUE(children().empty());
    hostErrors = 0;
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    XSync(display, False);
    EXPECT_GT(hostErrors, 0) << "the surface window still exists";
}

TEST_F(X11SoftwareSurface, PointerPassesThroughToTheParent) {
    PlatformSurface* s = create(Path::SharedMemory, 100, 100);
    ASSERT_NE(s, nullptr);
    fillWithPattern(platform::beginSoftwareFrame(*s, 100, 100), 3);
    platform::presentFrame(*s, true);
    int count = -1, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, surfaceWindow(), ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    EXPECT_EQ(count, 0) << "the input shape is not empty";
    XWarpPointer(display, None, host, 0, 0, 0, 0, 40, 50);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned int mask = 0;
    ASSERT_TRUE(XQueryPointer(display, host, &root, &child, &rx, &ry, &x, &y, &mask));
    EXPECT_EQ(child, static_cast<Window>(None)) << "the pointer lands in the surface window";
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_F(X11SoftwareSurface, HostDestroyingItsWindowFirstDoesNotEndTheProcess) {
    for (Path path : {Path::SharedMemory, Path::PutImage}) {
        SCOPED_TRACE(pathName(path));
        const int segmentsBefore = ownSharedSegments();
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
        EXPECT_EQ(ownSharedSegments(), segmentsBefore);
        SetUp();  // a new host for the next path
    }
}

TEST_F(X11SoftwareSurface, BadParentGivesNull) {
    const Window destroyed = XCreateSimpleWindow(display, host, 0, 0, 5, 5, 0, 0, 0);
    XDestroyWindow(display, destroyed);
    XSync(display, False);
    for (std::uintptr_t parent : {std::uintptr_t(0), std::uintptr_t(0x7FFFFFF0u), std::uintptr_t(destroyed)}) {
        EXPECT_EQ(platform::createSurfaceWindow(parent, 10, 10, true, SurfaceKind::Software), nullptr)
            << "parent " << parent;
    }
    EXPECT_TRUE(children().empty());
}

TEST_F(X11SoftwareSurface, FontsWorkWithoutOpenGl) {
    PlatformSurface* s = create(Path::SharedMemory, 16, 16);
    ASSERT_NE(s, nullptr);
    glsurface::FontMetrics fm;
    glsurface::PlatformFont* font = platform::createFont(*s, 20, false, fm);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(fm.ascent, 0);
    glsurface::GlyphMetrics gm;
    ASSERT_TRUE(platform::glyphMetrics(*s, font, 'H', glsurface::kAtlasEdge, gm));
    ASSERT_GT(gm.inkWidth, 0u);
    const int w = static_cast<int>(gm.inkWidth) + 2, h = static_cast<int>(gm.inkHeight) + 2;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(platform::drawGlyph(*s, font, 'H', glsurface::kAtlasEdge, gm, w, h, rgb.data()));
    int inked = 0;
    for (std::uint8_t c : rgb) inked += c > 128;
    EXPECT_GT(inked, 10);
    platform::releaseSurfaceObjects(s, &font, 1);
}

TEST_F(X11SoftwareSurface, OpenGlSurfaceHandsOutNoSoftwareFrame) {
    PlatformSurface* s = platform::createSurfaceWindow(static_cast<std::uintptr_t>(host), 16, 16, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(platform::beginSoftwareFrame(*s, 16, 16).pixels, nullptr);
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_F(X11SoftwareSurface, CyclesLeaveNothingBehind) {
    auto cycle = [&](Path path) {
        PlatformSurface* s = create(path, 24, 24);
        ASSERT_NE(s, nullptr);
        fillWithPattern(platform::beginSoftwareFrame(*s, 24, 24), 1);
        platform::presentFrame(*s, true);
        platform::moveWindow(*s, 30, 20);
        fillWithPattern(platform::beginSoftwareFrame(*s, 30, 20), 2);
        platform::presentFrame(*s, false);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    };
    for (int i = 0; i < 10; ++i) cycle(i % 2 ? Path::SharedMemory : Path::PutImage);
    const int fds = openFileDescriptors();
    const int segments = ownSharedSegments();
    for (int i = 0; i < 100; ++i) cycle(i % 2 ? Path::SharedMemory : Path::PutImage);
    EXPECT_EQ(openFileDescriptors(), fds);
    EXPECT_EQ(ownSharedSegments(), segments);
    EXPECT_TRUE(children().empty());
}

// ---- kept frames: only what changed is drawn and put -------------------------

// A surface that keeps its frames against a probe surface drawing every
// frame whole (same history of fonts and atlas): after each frame of a
// seeded sequence of edits, the kept frame in memory and the window equal
// the whole redraw pixel for pixel, over MIT-SHM and XPutImage; some frames
// put only part of the window, unchanged ones none.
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
            int partial = 0, nothing = 0;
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

// ---- the probe without any display ----------------------------------------

TEST(SoftwareProbe, NeedsNoDisplayAndDrawsInMemory) {
    if (!isNoDisplayRun()) {
        EXPECT_EQ(runWithoutDisplay("SoftwareProbe.NeedsNoDisplayAndDrawsInMemory"), 0);
        return;
    }
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    PlatformSurface* s = platform::createSurfaceWindow(0, 8, 6, false, SurfaceKind::Software);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->display, nullptr);
    EXPECT_EQ(s->eglDisplay, EGL_NO_DISPLAY);
    const PixelTarget t = platform::beginSoftwareFrame(*s, 8, 6);
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_EQ(t.stride, 8);
    EXPECT_EQ(t.pixels[5 * 8 + 7], 0u) << "a new frame starts all zero";
    fillWithPattern(t, 9);
    platform::presentFrame(*s, true);  // nowhere to present: a no-op
    const PixelTarget again = platform::beginSoftwareFrame(*s, 8, 6);
    EXPECT_EQ(again.pixels, t.pixels);
    EXPECT_EQ(again.pixels[5 * 8 + 7], 0xFF000000u | patternAt(7, 5, 9));
    glsurface::FontMetrics fm;
    glsurface::PlatformFont* font = platform::createFont(*s, 14, true, fm);
    EXPECT_NE(font, nullptr);
    EXPECT_GT(fm.ascent, 0);
    platform::releaseSurfaceObjects(s, &font, 1);
}

}  // namespace
