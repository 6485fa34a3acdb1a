// What the screen shows under a window, read back through GDI, for the
// Windows-only tests (built on Windows only).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace glsurface::test {

// The screen's pixels under the window's client rectangle [0, width) x
// [0, height), as 0xRRGGBB, rows from the top; empty when GDI fails.
std::vector<std::uint32_t> screenUnder(HWND window, int width, int height);

// The screen under the window shows `expected(x, y)` everywhere. The window
// system may put GDI output on screen a little later, so this pumps messages
// and looks again for up to two seconds before naming the first wrong pixel.
::testing::AssertionResult screenShows(HWND window, int width, int height,
                                       const std::function<std::uint32_t(int, int)>& expected);

}  // namespace glsurface::test
