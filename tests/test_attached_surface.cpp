// Attached surfaces through the exported functions, on every OS, with the
// renderer GLSURFACE_RENDERER picks as a host's users would (ctest runs this
// once per renderer): the child window under the host's, cleared to the
// background and shown by the first frame, resized, refusing a bad parent,
// beside a probe, and gone after detach. The host's side is
// support/window_host.h; what only one OS has stays in test_x11_surface.cpp
// and test_win32_surface.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "frame/renderer_choice.h"
#include "frame/surface.h"
#include "glsurface/glsurface.h"
#include "support/window_host.h"

namespace {

using glsurface::test::WindowBox;

class AttachedSurface : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<glsurface::test::WindowHost>();
        if (!host_->ok()) GTEST_SKIP() << "no window system";
    }
    void TearDown() override { host_.reset(); }

    glsurface::test::WindowHost& host() { return *host_; }

    GlsSurfaceHandle attach(int width, int height) { return gpu_attach(host_->parent(), width, height); }

    static glsurface::PlatformSurface& platformOf(GlsSurfaceHandle handle) {
        return *reinterpret_cast<glsurface::Surface*>(handle)->platform;
    }

    // Every pixel of the surface window's [0, width) x [0, height) is `rgb`.
    ::testing::AssertionResult windowIs(GlsSurfaceHandle handle, int width, int height, std::uint32_t rgb) {
        return host_->shows(platformOf(handle), width, height, [rgb](int, int) { return rgb; });
    }

    static bool drawsWithOpenGl() { return glsurface::processRenderer() == glsurface::SurfaceKind::OpenGl; }

private:
    std::unique_ptr<glsurface::test::WindowHost> host_;
};

::testing::AssertionResult boxIs(const WindowBox& box, int width, int height) {
    if (box.x == 0 && box.y == 0 && box.width == width && box.height == height) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window is " << box.width << "x" << box.height << " at (" << box.x
                                         << ", " << box.y << "), expected " << width << "x" << height
                                         << " at (0, 0)";
}

TEST_F(AttachedSurface, AttachMakesAHiddenChildAtTheOriginOfTheGivenSize) {
    GlsSurfaceHandle s = attach(64, 48);
    ASSERT_NE(s, nullptr) << gpu_last_error();
    EXPECT_TRUE(host().isChildOfHost(platformOf(s)));
    EXPECT_EQ(host().children(), 1u);
    EXPECT_TRUE(boxIs(host().boxOf(platformOf(s)), 64, 48));
    EXPECT_FALSE(host().visible(platformOf(s)));
    // Attach leaves an OpenGL surface's new context current; a window drawn in memory has none.
    EXPECT_EQ(glsurface::test::contextIsCurrent(), drawsWithOpenGl());
    gpu_detach(s);
}

TEST_F(AttachedSurface, TheFirstRenderClearsTheWindowToTheBackgroundAndShowsIt) {
    struct Case {
        std::int32_t background;
        std::uint32_t expected;
    } cases[] = {
        {0x123456, 0x123456}, {0, 0x000000}, {-1, 0xFFFFFF}, {INT32_MIN, 0xFFFFFF},
        {0x7F00FF00, 0x00FF00},  // bits 24 to 30 never reach a channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "background " << std::hex << c.background);
        GlsSurfaceHandle s = attach(50, 40);
        ASSERT_NE(s, nullptr);
        gpu_render(s, nullptr, 0, c.background, 0);
        EXPECT_TRUE(host().visible(platformOf(s)));
        EXPECT_TRUE(windowIs(s, 50, 40, c.expected));
        gpu_detach(s);
    }
}

TEST_F(AttachedSurface, OnlyTheFirstFrameShowsTheWindowAndAHiddenOneStaysHidden) {
    GlsSurfaceHandle s = attach(64, 48);
    ASSERT_NE(s, nullptr);
    host().pump();
    EXPECT_FALSE(host().visible(platformOf(s)));
    gpu_resize(s, 70, 50);
    EXPECT_FALSE(host().visible(platformOf(s))) << "resizing must not show the window";
    for (int frame = 0; frame < 3; ++frame) {
        gpu_render(s, nullptr, 0, 0x101010, 0);
        EXPECT_TRUE(host().visible(platformOf(s))) << "after frame " << frame;
    }
    // A host that hides the window keeps it hidden: later frames do not show it again.
    host().hide(platformOf(s));
    gpu_render(s, nullptr, 0, 0x0000FF, 0);
    EXPECT_FALSE(host().visible(platformOf(s)));
    gpu_detach(s);
}

TEST_F(AttachedSurface, ResizeThenRenderUsesTheNewSize) {
    struct Case {
        int width, height;     // passed to gpu_resize
        int expectW, expectH;  // the window afterwards
    } cases[] = {{120, 90, 120, 90}, {20, 10, 20, 10},   {17, 33, 17, 33},
                 {0, -4, 1, 1},      {-1, 25, 1, 25},    {200, 1, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        GlsSurfaceHandle s = attach(40, 30);
        ASSERT_NE(s, nullptr);
        gpu_render(s, nullptr, 0, 0x0000FF, 0);
        gpu_resize(s, c.width, c.height);
        host().pump();  // the host's message loop runs before the next frame
        EXPECT_TRUE(boxIs(host().boxOf(platformOf(s)), c.expectW, c.expectH));
        // Some OpenGL drivers take a shrunken window's new buffer size only at
        // the swap, leaving a fresh back buffer behind it: the second frame counts.
        gpu_render(s, nullptr, 0, 0xFF0000, 0);
        gpu_render(s, nullptr, 0, 0xFF0000, 0);
        EXPECT_TRUE(windowIs(s, c.expectW, c.expectH, 0xFF0000));
        gpu_detach(s);
    }
}

TEST_F(AttachedSurface, SizesBelowOneGiveOnePixel) {
    struct Case {
        int width, height, expectW, expectH;
    } cases[] = {{0, 0, 1, 1}, {-5, 7, 1, 7}, {9, -1, 9, 1}, {0, -5, 1, 1}, {INT32_MIN, INT32_MIN, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        GlsSurfaceHandle s = attach(c.width, c.height);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(boxIs(host().boxOf(platformOf(s)), c.expectW, c.expectH));
        gpu_render(s, nullptr, 0, 0x00FFFF, 0);
        EXPECT_TRUE(windowIs(s, c.expectW, c.expectH, 0x00FFFF));
        gpu_detach(s);
    }
}

TEST_F(AttachedSurface, DetachDestroysTheWindowAndLeavesNoContextCurrent) {
    GlsSurfaceHandle s = attach(32, 32);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x112233, 0);
    EXPECT_EQ(glsurface::test::contextIsCurrent(), drawsWithOpenGl());
    const std::uintptr_t window = host().windowOf(platformOf(s));
    ASSERT_TRUE(host().windowExists(window));
    gpu_detach(s);
    EXPECT_FALSE(glsurface::test::contextIsCurrent());
    EXPECT_EQ(host().children(), 0u);
    EXPECT_FALSE(host().windowExists(window)) << "the surface window still exists";
}

TEST_F(AttachedSurface, ABadParentGivesNullAndTheProcessGoesOn) {
    for (std::uintptr_t parent : host().badParents()) {
        EXPECT_EQ(gpu_attach(parent, 10, 10), nullptr) << "parent " << parent;
        EXPECT_STREQ(gpu_last_error(), "bad parent window") << "parent " << parent;
    }
    EXPECT_EQ(host().children(), 0u);
    // A good parent still works afterwards.
    GlsSurfaceHandle s = attach(10, 10);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x445566, 0);
    EXPECT_TRUE(windowIs(s, 10, 10, 0x445566));
    gpu_detach(s);
}

TEST_F(AttachedSurface, AProbeBesideASurfaceLeavesNoContextAndTheSurfaceStillDrawsItsOwn) {
    GlsSurfaceHandle s = attach(40, 40);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x0000FF, 0);
    EXPECT_EQ(gpu_probe_pixel(nullptr, 0, 8, 8, 1, 1), 0xFF000000u);
    EXPECT_FALSE(glsurface::test::contextIsCurrent());
    gpu_render(s, nullptr, 0, 0x00FF00, 0);
    EXPECT_EQ(glsurface::test::contextIsCurrent(), drawsWithOpenGl());
    EXPECT_TRUE(windowIs(s, 40, 40, 0x00FF00));
    gpu_detach(s);
}

// A window surface has its frames in the window, not for the host to read;
// a memory surface beside it draws its own frames and the window its own.
TEST_F(AttachedSurface, AWindowSurfaceHasNoFramePixelsAndAMemorySurfaceBesideItLeavesItAlone) {
    GlsSurfaceHandle s = attach(20, 20);
    ASSERT_NE(s, nullptr);
    gpu_render(s, nullptr, 0, 0x112233, 0);
    std::int32_t stride = 7;
    GlsRect rect{1, 2, 3, 4};
    EXPECT_EQ(gpu_frame_pixels(s, &stride), nullptr);
    EXPECT_EQ(stride, 0);
    EXPECT_NE(std::string(gpu_last_error()).find("not a memory surface"), std::string::npos) << gpu_last_error();
    EXPECT_EQ(gpu_frame_damage(s, &rect), GLSURFACE_DAMAGE_FAILED);
    EXPECT_EQ(rect.width, 0);
    GlsSurfaceHandle memory = gpu_attach_memory(20, 20);
    ASSERT_NE(memory, nullptr) << gpu_last_error();
    gpu_render(memory, nullptr, 0, 0x445566, 0);
    EXPECT_EQ(host().children(), 1u) << "a memory surface makes no window";
    EXPECT_NE(gpu_frame_pixels(memory, &stride), nullptr);
    gpu_render(s, nullptr, 0, 0x00FF00, 0);
    EXPECT_TRUE(windowIs(s, 20, 20, 0x00FF00));
    gpu_detach(memory);
    gpu_detach(s);
}

}  // namespace
