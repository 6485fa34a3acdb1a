// Allocation failures inside the exports. This program replaces operator new
// with one that can be told to throw std::bad_alloc at its N-th call on the
// test's thread; each export is then run with N = 0, 1, 2, ... until it no
// longer reaches the failing call, so every allocation it makes fails once.
// No exception may reach the caller; a failed gpu_render leaves the surface
// drawing its next frame exactly as a fresh surface does, a failed
// gpu_probe_pixel returns GLSURFACE_PROBE_FAILED, a failed gpu_attach returns
// null, and each records why. Under the sanitizer build a failure must also
// leave nothing allocated behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "api/last_error.h"
#include "api/offscreen.h"
#include "frame/surface.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "support/test_surface.h"

#ifdef _WIN32
#include "support/win32_host.h"
#else
#include <X11/Xlib.h>
#endif

namespace {

// Calls of operator new on this thread still to go before one throws; below
// zero: none throws. Other threads (the graphics driver's) never fail.
thread_local long countdown = -1;
thread_local long thrown = 0;

#ifdef _WIN32
// The library is linked into this program; the graphics driver lives in
// another process image under Wine and does not come here.
bool fromThisProgram(const void*) { return true; }
#else
// Only allocations the code of this program makes fail: the library is
// linked in statically, while the graphics driver's own C++ code (in shared
// objects) must not see a throw through its C frames. The linker marks
// where this program's code begins and ends.
extern "C" char __executable_start;
extern "C" char etext;
bool fromThisProgram(const void* caller) {
    const char* p = static_cast<const char*>(caller);
    return p >= &__executable_start && p < &etext;
}
#endif

void* allocate(std::size_t n, const void* caller) {
    if (countdown >= 0 && fromThisProgram(caller) && countdown-- == 0) {
        ++thrown;
        throw std::bad_alloc();
    }
    return std::malloc(n ? n : 1);
}

// Out of line, so the compiler does not pair a delete with a malloc it sees.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

// Every plain form is replaced, so memory from one form is never released by
// another.
void* operator new(std::size_t n) {
    if (void* p = allocate(n, __builtin_return_address(0))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n, __builtin_return_address(0))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

using glsurface::FrameImage;
using glsurface::StreamWriter;

constexpr int kWidth = 160;
constexpr int kHeight = 60;
constexpr long kMostAllocations = 5000;  // far above what any one call makes

// Runs `call` with the N-th allocation (of this program's code, on this
// thread) failing, for N = 0, 1, ... (growing by `step(N)`) until the call
// makes fewer than N + 1 allocations. `setup(N)` runs before each call with
// no allocation failing, `check(N, failed)` after it.
template <typename Setup, typename Call, typename Check, typename Step>
void failEachAllocation(Setup setup, Call call, Check check, Step step) {
    for (long n = 0; n < kMostAllocations; n += step(n)) {
        setup(n);
        glsurface::setLastError("");
        thrown = 0;
        countdown = n;
        call();
        countdown = -1;
        const bool failed = thrown != 0;
        check(n, failed);
        if (!failed) return;
        if (::testing::Test::HasFatalFailure()) return;
    }
    ADD_FAILURE() << "the call never completed";
}

long everyOne(long) { return 1; }

// A frame that makes the library allocate on a fresh surface: fonts, glyphs
// outside the first 256 code units, working storage for texts and polygons.
StreamWriter allocatingFrame() {
    StreamWriter w;
    const std::u16string text = u"Abc\u2026\u03b1\u03b2\u0416\u0436 wide enough to be shortened";
    const float points[] = {100, 0, 150, 10, 120, 50, 140, 20, 110, 40};
    w.rectangle(0, 0, 40, 20, 0x336699);
    w.textBox(0, 0, 120, 30, 0xFFFFFF, 15.0f, 0, text);
    w.clippedText(0, 30, 100, 30, 2, 0xFFFF00, 18.5f, glsurface::kTextBold, text);
    w.polygon(0xFF00FF, points, 5);
    w.line(0, 59, 160, 59, 0x00FF00, 1.0f);
    return w;
}

// The frame each surface must draw correctly after a failure.
StreamWriter checkFrame() {
    StreamWriter w;
    w.rectangle(0, 0, 80, 30, 0x202020);
    w.textBox(0, 0, 160, 30, 0xFFFFFF, 17.0f, 0, "Check 123");
    w.clippedText(80, 30, 80, 30, 82, 0x00FFFF, 21.0f, glsurface::kTextBold, "Wg");
    return w;
}

TEST(AllocationFailure, AFailedFrameIsAbandonedAndTheNextOneDraws) {
    FrameImage expected;
    const StreamWriter check = checkFrame();
    ASSERT_TRUE(glsurface::renderOffscreen(check.data(), check.size(), kWidth, kHeight, {}, expected));

    // A fresh surface for each allocation to fail, so that every allocation
    // of a first frame is reached.
    std::unique_ptr<glsurface::test::TestSurface> surface;
    GlsSurfaceHandle handle = nullptr;
    auto release = [&] { surface.reset(); };
    const StreamWriter frame = allocatingFrame();
    std::vector<std::uint8_t> actual(static_cast<std::size_t>(kWidth) * kHeight * 4);
    long failures = 0;
    failEachAllocation(
        [&](long) {
            release();
            surface = std::make_unique<glsurface::test::TestSurface>(kWidth, kHeight);
            ASSERT_TRUE(surface->ok());
            surface->surface.shown = true;  // an offscreen surface is never shown
            handle = reinterpret_cast<GlsSurfaceHandle>(&surface->surface);
        },
        [&] { gpu_render(handle, frame.data(), frame.size(), 0, 0); },
        [&](long n, bool failed) {
            if (failed) {
                ++failures;
                EXPECT_EQ(std::string(glsurface::lastError()), "gpu_render: out of memory, frame abandoned")
                    << "allocation " << n;
            }
            gpu_render(handle, check.data(), check.size(), 0, 0);
            surface->surface.renderer->readPixels(0, 0, kWidth, kHeight, actual.data(),
                                                  static_cast<std::size_t>(kWidth) * 4, glsurface::PixelOrder::Rgba);
            ASSERT_TRUE(actual == expected.rgba) << "the frame after allocation " << n << " failed";
        },
        everyOne);
    release();
    EXPECT_GT(failures, 10) << "the frame should allocate";
}

TEST(AllocationFailure, AFailedProbeReturnsTheFailureValue) {
    const StreamWriter w = allocatingFrame();
    const std::uint32_t expected = gpu_probe_pixel(w.data(), w.size(), kWidth, kHeight, 20, 10);
    ASSERT_NE(expected, GLSURFACE_PROBE_FAILED);
    std::uint32_t pixel = 0;
    long failedProbes = 0;
    // Each probe makes and releases a surface: every allocation up to 32,
    // then a growing stride. A failure the library gets over (a font context
    // made later) still gives the right pixel.
    failEachAllocation([](long) {}, [&] { pixel = gpu_probe_pixel(w.data(), w.size(), kWidth, kHeight, 20, 10); },
                       [&](long n, bool failed) {
                           if (pixel == GLSURFACE_PROBE_FAILED) {
                               ++failedProbes;
                               EXPECT_TRUE(failed) << "allocation " << n;
                               EXPECT_EQ(std::string(glsurface::lastError()), "gpu_probe_pixel: out of memory");
                           } else {
                               EXPECT_EQ(pixel, expected) << "allocation " << n;
                           }
                       },
                       [](long n) { return n < 32 ? 1 : n / 8; });
    EXPECT_GT(failedProbes, 3);
}

TEST(AllocationFailure, AFailedAttachReturnsNull) {
#ifdef _WIN32
    glsurface::test::HostWindow host;
    const GlsNativeWindow parent = host.handle();
#else
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSync(display, False);
    const GlsNativeWindow parent = static_cast<GlsNativeWindow>(window);
#endif
    GlsSurfaceHandle handle = nullptr;
    long nulls = 0;
    // A surface that could be made anyway draws text: it makes its font
    // context at its first font when making it with the surface failed.
    const StreamWriter frame = checkFrame();
    failEachAllocation([](long) {}, [&] { handle = gpu_attach(parent, kWidth, kHeight); },
                       [&](long n, bool failed) {
                           if (handle == nullptr) {
                               ++nulls;
                               EXPECT_TRUE(failed) << "allocation " << n;
                               EXPECT_EQ(std::string(glsurface::lastError()), "gpu_attach: out of memory");
                               return;
                           }
                           glsurface::setLastError("");
                           gpu_render(handle, frame.data(), frame.size(), 0, 0);
                           EXPECT_EQ(std::string(glsurface::lastError()), "") << "allocation " << n;
                           auto* surface = reinterpret_cast<glsurface::Surface*>(handle);
                           EXPECT_FALSE(surface->fonts.table.empty());
                           for (const auto& [key, entry] : surface->fonts.table) {
                               EXPECT_NE(entry.font, nullptr) << "allocation " << n;
                           }
                           gpu_detach(handle);
                       },
                       everyOne);
    EXPECT_GT(nulls, 0);
#ifndef _WIN32
    XDestroyWindow(display, window);
    XCloseDisplay(display);
#endif
}

}  // namespace
