// The window half of the platform seam (platform/window.h), on every OS and
// every kind of surface: a child of the host's window, hidden until its
// first frame is presented, shown without being activated, moved and resized
// to (0, 0) of its parent, letting pointer input through, failing with a
// reason, and leaving nothing behind. The host's side (its window, reading
// the surface window back) is support/window_host.h, written once per OS;
// what only one OS has stays in test_x11_*surface.cpp / test_win32_*surface.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fonts.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "support/pixel_pattern.h"
#include "support/window_host.h"
#include "text/atlas_wipes.h"

namespace {

using glsurface::PixelTarget;
using glsurface::PlatformSurface;
using glsurface::SurfaceKind;
namespace platform = glsurface::platform;
using glsurface::test::fillWithPattern;
using glsurface::test::patternAt;
using glsurface::test::SurfaceVariant;
using glsurface::test::WindowBox;

using Expected = std::function<std::uint32_t(int, int)>;

// Keeps the order of glsurface::test::surfaceVariants() and only the variants whose kind is listed
// in `kinds`; each variant is checked against every listed kind, so a kind listed twice would add
// its variants twice.
std::vector<SurfaceVariant> variantsOf(std::initializer_list<SurfaceKind> kinds) {
    std::vector<SurfaceVariant> out;
    for (const SurfaceVariant& v : glsurface::test::surfaceVariants()) {
        for (SurfaceKind k : kinds) {
            if (v.kind == k) out.push_back(v);
        }
    }
    return out;
}

// The variant's own name becomes the test's parameter suffix, so gtest needs every variant name to
// be unique and made only of letters, digits and underscores.
std::string variantName(const ::testing::TestParamInfo<SurfaceVariant>& info) { return info.param.name; }

// Each test gets a fresh WindowHost, and the variant chosen for it stays set for the whole test;
// TearDown undoes SetUp in reverse order, resetting the variant before the host is dropped.
class WindowSeam : public ::testing::TestWithParam<SurfaceVariant> {
protected:
    void SetUp() override {
        host_ = std::make_unique<glsurface::test::WindowHost>();
        if (!host_->ok()) GTEST_SKIP() << "no window system";
        glsurface::test::useSurfaceVariant(GetParam());
    }
    void TearDown() override {
        glsurface::test::resetSurfaceVariant();
        host_.reset();
    }

    SurfaceKind kind() const { return GetParam().kind; }
    glsurface::test::WindowHost& host() { return *host_; }

    // Every surface a test makes is a child of the host's parent window and of the fixture's kind,
    // with the size given.
    PlatformSurface* create(int width, int height) {
        return platform::createSurfaceWindow(host_->parent(), width, height, true, kind());
    }

    // Draws frame `seed` of width by height (not yet presented) and returns
    // what the window shows once it is: the test pattern for a frame in
    // memory, a colour of the pattern cleared to for OpenGL.
    Expected draw(PlatformSurface& s, int width, int height, std::uint32_t seed) {
        // A memory frame may pad its rows, so only stride >= width is required; the pattern
        // differs per pixel, so the expectation recomputes patternAt for each (x, y) with the same
        // seed.
        if (kind() == SurfaceKind::Software) {
            const PixelTarget t = platform::beginSoftwareFrame(s, width, height);
            EXPECT_NE(t.pixels, nullptr);
            EXPECT_EQ(t.width, width);
            EXPECT_EQ(t.height, height);
            EXPECT_GE(t.stride, width);
            fillWithPattern(t, seed);
            return [seed](int x, int y) { return patternAt(x, y, seed); };
        }
        // Both kinds take their colour from the same seed: for OpenGL the whole viewport is
        // cleared to the pattern's pixel at (0, 0), split from 0xRRGGBB into channels, e.g.
        // 0x336699 gives 0.2, 0.4, 0.6.
        const std::uint32_t rgb = patternAt(0, 0, seed);
        // The GL calls that follow act on whatever context is current, so the surface's own
        // context is made current first.
        platform::makeCurrentIfNeeded(s);
        glViewport(0, 0, width, height);
        glClearColor(float(rgb >> 16) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return [rgb](int, int) { return rgb; };
    }

    // The expectation is built before presenting, and `show` is passed straight to presentFrame.
    Expected drawAndPresent(PlatformSurface& s, int width, int height, std::uint32_t seed, bool show) {
        Expected e = draw(s, width, height, seed);
        platform::presentFrame(s, show);
        return e;
    }

private:
    std::unique_ptr<glsurface::test::WindowHost> host_;
};

// Every variant of both kinds.
class AnySurface : public WindowSeam {};
// Every AnySurface test runs once per variant of either kind, named after the variant.
INSTANTIATE_TEST_SUITE_P(Kinds, AnySurface,
                         ::testing::ValuesIn(variantsOf({SurfaceKind::OpenGl, SurfaceKind::Software})), variantName);

// Frames in memory only.
class SoftwareSurface : public WindowSeam {};
INSTANTIATE_TEST_SUITE_P(Kinds, SoftwareSurface, ::testing::ValuesIn(variantsOf({SurfaceKind::Software})),
                         variantName);

// Position and size must all match; x and y are relative to the parent window.
bool sameBox(const WindowBox& a, const WindowBox& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

::testing::AssertionResult boxIs(const WindowBox& box, const WindowBox& expected) {
    // Returned as an AssertionResult so that a failed EXPECT prints both boxes, not just "false".
    if (sameBox(box, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window is " << box.width << "x" << box.height << " at (" << box.x
                                         << ", " << box.y << "), expected " << expected.width << "x"
                                         << expected.height << " at (" << expected.x << ", " << expected.y << ")";
}

// A successful create leaves lastSurfaceFailure empty, exactly one child under the host, and the
// window hidden at (0, 0).
TEST_P(AnySurface, IsAHiddenChildAtTheParentsOriginOfTheGivenSize) {
    PlatformSurface* s = create(64, 48);
    ASSERT_NE(s, nullptr) << platform::lastSurfaceFailure();
    EXPECT_STREQ(platform::lastSurfaceFailure(), "");
    EXPECT_TRUE(host().isChildOfHost(*s));
    EXPECT_EQ(host().children(), 1u);
    EXPECT_TRUE(boxIs(host().boxOf(*s), {0, 0, 64, 48}));
    EXPECT_FALSE(host().visible(*s));
    // An OpenGl surface leaves its new context current; one drawn in memory has none.
    EXPECT_EQ(glsurface::test::contextIsCurrent(), kind() == SurfaceKind::OpenGl);
    // No fonts were made, so none are handed over for release.
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

// Drawing and moveWindow come before the first present on purpose: neither may show the window,
// only presentFrame with show set.
TEST_P(AnySurface, TheFirstPresentShowsTheWindowWithItsFrame) {
    PlatformSurface* s = create(64, 48);
    ASSERT_NE(s, nullptr);
    const Expected frame = draw(*s, 64, 48, 1);
    platform::moveWindow(*s, 64, 48);
    EXPECT_FALSE(host().visible(*s)) << "drawing and resizing must not show the window";
    platform::presentFrame(*s, true);
    EXPECT_TRUE(host().visible(*s));
    EXPECT_TRUE(host().shows(*s, 64, 48, frame));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

// Only frame 1 asks to show; frames 2 and 3 pass false, and the window stays visible, so
// show=false never hides it.
TEST_P(AnySurface, LaterFramesReplaceTheFirstAndAHiddenWindowStaysHidden) {
    PlatformSurface* s = create(50, 40);
    ASSERT_NE(s, nullptr);
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const Expected frame = drawAndPresent(*s, 50, 40, seed, seed == 1);
        EXPECT_TRUE(host().visible(*s)) << "after frame " << seed;
        EXPECT_TRUE(host().shows(*s, 50, 40, frame)) << "frame " << seed;
    }
    // A host that hides the window keeps it hidden: later frames do not show it again.
    host().hide(*s);
    drawAndPresent(*s, 50, 40, 4, false);
    EXPECT_FALSE(host().visible(*s));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

// The sizes both shrink and grow, down to 1x1; seed goes 11..15, so only the very first present of
// the first size asks to show.
TEST_P(AnySurface, MovedThenPresentedAtTheNewSize) {
    struct Size {
        int width, height;
    } sizes[] = {{40, 30}, {120, 90}, {17, 61}, {1, 1}, {200, 150}};
    // Counted before create so that any segment the surface holds shows as a difference, and
    // release must bring the count back.
    const int segmentsBefore = glsurface::test::sharedMemorySegments();
    PlatformSurface* s = create(sizes[0].width, sizes[0].height);
    ASSERT_NE(s, nullptr);
    std::uint32_t seed = 10;
    for (const Size& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        platform::moveWindow(*s, size.width, size.height);
        host().pump();  // the host's message loop runs before the next frame
        ++seed;
        // Some OpenGL drivers take a shrunken window's new buffer size only at
        // the swap, leaving a fresh back buffer behind it: the second frame counts.
        drawAndPresent(*s, size.width, size.height, seed, seed == 11);
        // Only this second frame of each size is checked, for the reason given above.
        const Expected frame = drawAndPresent(*s, size.width, size.height, seed, false);
        EXPECT_TRUE(boxIs(host().boxOf(*s), {0, 0, size.width, size.height}));
        EXPECT_TRUE(host().shows(*s, size.width, size.height, frame));
        // The old frame memory went with the old size.
        EXPECT_EQ(glsurface::test::sharedMemorySegments() - segmentsBefore, GetParam().sharedMemory ? 1 : 0);
    }
    platform::releaseSurfaceObjects(s, nullptr, 0);
    EXPECT_EQ(glsurface::test::sharedMemorySegments(), segmentsBefore);
}

TEST_P(AnySurface, ReleaseLeavesNoWindowAndNoContext) {
    PlatformSurface* s = create(32, 32);
    ASSERT_NE(s, nullptr);
    drawAndPresent(*s, 32, 32, 2, true);
    // The native window is read before release, because `s` cannot be used afterwards.
    const std::uintptr_t window = host().windowOf(*s);
    ASSERT_TRUE(host().windowExists(window));
    platform::releaseSurfaceObjects(s, nullptr, 0);
    EXPECT_FALSE(host().windowExists(window)) << "the surface window still exists";
    EXPECT_EQ(host().children(), 0u);
    // Release also leaves no GL context current, even for an OpenGL surface whose context was
    // current.
    EXPECT_FALSE(glsurface::test::contextIsCurrent());
}

TEST_P(AnySurface, ABadParentGivesNullAndSaysSo) {
    // Each bad parent must fail with the same message, and none may leave a child window behind.
    for (std::uintptr_t parent : host().badParents()) {
        EXPECT_EQ(platform::createSurfaceWindow(parent, 10, 10, true, kind()), nullptr) << "parent " << parent;
        EXPECT_STREQ(platform::lastSurfaceFailure(), "bad parent window") << "parent " << parent;
    }
    EXPECT_EQ(host().children(), 0u);
    // A good parent still works afterwards.
    PlatformSurface* s = create(10, 10);
    ASSERT_NE(s, nullptr);
    // A success clears the failure message left by the bad parents.
    EXPECT_STREQ(platform::lastSurfaceFailure(), "");
    const Expected frame = drawAndPresent(*s, 10, 10, 6, true);
    EXPECT_TRUE(host().shows(*s, 10, 10, frame));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_P(AnySurface, PointerInputGoesToTheParent) {
    PlatformSurface* s = create(100, 100);
    ASSERT_NE(s, nullptr);
    // Presented with show set first, so the test checks a visible window.
    drawAndPresent(*s, 100, 100, 3, true);
    EXPECT_TRUE(host().pointerPassesThrough(*s));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_P(AnySurface, FontsWork) {
    PlatformSurface* s = create(16, 16);
    ASSERT_NE(s, nullptr);
    glsurface::FontMetrics fm;
    glsurface::PlatformFont* font = platform::createFont(*s, 20, false, fm);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(fm.ascent, 0);
    glsurface::GlyphMetrics gm;
    ASSERT_TRUE(platform::glyphMetrics(*s, font, 'H', glsurface::kAtlasEdge, gm));
    ASSERT_GT(gm.inkWidth, 0u);
    // One texel of margin on each side: ink of 10x14 gives a 12x16 RGB buffer of 576 bytes.
    const int w = static_cast<int>(gm.inkWidth) + 2, h = static_cast<int>(gm.inkHeight) + 2;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(platform::drawGlyph(*s, font, 'H', glsurface::kAtlasEdge, gm, w, h, rgb.data()));
    int inked = 0;
    // Counts channel bytes above 128, not pixels, so one fully inked pixel adds 3.
    for (std::uint8_t c : rgb) inked += c > 128;
    EXPECT_GT(inked, 10);
    // The font is handed to the surface's release instead of being released on its own.
    platform::releaseSurfaceObjects(s, &font, 1);
}

TEST_P(AnySurface, CyclesLeaveNothingBehind) {
    // Each cycle creates, shows, resizes, presents again and releases; a failing ASSERT inside
    // returns only from the lambda.
    auto cycle = [&] {
        PlatformSurface* s = create(24, 24);
        ASSERT_NE(s, nullptr);
        drawAndPresent(*s, 24, 24, 1, true);
        platform::moveWindow(*s, 30, 20);
        drawAndPresent(*s, 30, 20, 2, false);
        platform::releaseSurfaceObjects(s, nullptr, 0);
    };
    // Warm-up: one-time connections and driver caches settle first.
    for (int i = 0; i < 10; ++i) cycle();
    host().pump();
    // The baseline is taken after the warm-up and a pump, so only handles that grow with the
    // number of cycles fail the check.
    const int handles = glsurface::test::heldHandles();
    for (int i = 0; i < 100; ++i) {
        cycle();
        // Pumps at i = 0, 25, 50 and 75, letting queued window-system work finish during the run.
        if (i % 25 == 0) host().pump();
    }
    host().pump();
    EXPECT_EQ(glsurface::test::heldHandles(), handles);
    EXPECT_EQ(host().children(), 0u);
}

// Asking again at the same size must hand back the same memory with the last frame's pixels still
// in it.
TEST_P(SoftwareSurface, TheSameSizeKeepsTheBufferAndItsPixels) {
    PlatformSurface* s = create(30, 20);
    ASSERT_NE(s, nullptr);
    const PixelTarget first = platform::beginSoftwareFrame(*s, 30, 20);
    ASSERT_NE(first.pixels, nullptr);
    // Pixel (29, 19) is the last of the frame, at row 19 of stride, column 29.
    EXPECT_EQ(first.pixels[static_cast<std::size_t>(19) * first.stride + 29], 0u) << "a new frame starts all zero";
    fillWithPattern(first, 5);
    platform::presentFrame(*s, true);
    const PixelTarget again = platform::beginSoftwareFrame(*s, 30, 20);
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_EQ(again.stride, first.stride);
    // The expected value is the pattern's RGB with the top byte set to 0xFF.
    EXPECT_EQ(again.pixels[static_cast<std::size_t>(19) * again.stride + 29], 0xFF000000u | patternAt(29, 19, 5));
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

TEST_P(SoftwareSurface, FrameSidesAreRaisedToOneAndCapped) {
    PlatformSurface* s = create(10, 10);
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

TEST(OpenGlSurface, HandsOutNoSoftwareFrame) {
    glsurface::test::WindowHost host;
    if (!host.ok()) GTEST_SKIP() << "no window system";
    // Made by the four-argument call, which must give a surface that hands out no memory frame.
    PlatformSurface* s = platform::createSurfaceWindow(host.parent(), 16, 16, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(platform::beginSoftwareFrame(*s, 16, 16).pixels, nullptr);
    platform::releaseSurfaceObjects(s, nullptr, 0);
}

// A Software probe needs no window system at all: on Linux this runs again
// with DISPLAY removed.
TEST(SoftwareProbe, NeedsNoWindowAndDrawsInMemory) {
    // Only continues when this helper, given the test's full name, returns true.
    if (!glsurface::test::runsWithoutDisplay("SoftwareProbe.NeedsNoWindowAndDrawsInMemory")) return;
    // Parent 0 with no window system: a Software surface must still be created, windowless.
    PlatformSurface* s = platform::createSurfaceWindow(0, 8, 6, false, SurfaceKind::Software);
    ASSERT_NE(s, nullptr) << platform::lastSurfaceFailure();
    EXPECT_TRUE(glsurface::test::isWindowless(*s));
    const PixelTarget t = platform::beginSoftwareFrame(*s, 8, 6);
    ASSERT_NE(t.pixels, nullptr);
    // No padding here, so pixel (7, 5) is at 5 * 8 + 7 = 47.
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
    // Surface and font are released together, as in FontsWork.
    platform::releaseSurfaceObjects(s, &font, 1);
}

}  // namespace
