// What the X server holds in a window, read back for the X11-only tests
// (built on Linux only). Include it after every other header: Xlib defines
// macros (None, Bool, Status) that clash with them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <X11/Xlib.h>

namespace glsurface::test {

// A pixel of `image` as 0xRRGGBB, whatever the visual's channel masks.
std::uint32_t pixelRgb(const XImage* image, unsigned long pixel);

// The window's pixel at (x, y) as 0xRRGGBB; 0xDEADBEEF when it cannot be read.
std::uint32_t windowPixel(Display* display, Window window, int x, int y);

// Every pixel of [x0, x1) x [y0, y1) of the window (rows from the top), as
// the server holds them after the requests so far, against expected(x, y)
// (0xRRGGBB); names the first wrong pixel.
::testing::AssertionResult windowShows(Display* display, Window window, int x0, int y0, int x1, int y1,
                                       const std::function<std::uint32_t(int, int)>& expected);

// The same against one colour.
::testing::AssertionResult windowRegionIs(Display* display, Window window, int x0, int y0, int x1, int y1,
                                          std::uint32_t rgb);

}  // namespace glsurface::test
