/*
 * Reads the on-screen pixels under a window's client area through GDI and compares them with an
 * expected colour function, retrying while the window system catches up. On each attempt
 * screenShows pumps this thread's messages and then calls screenUnder. It reports the first wrong
 * pixel of the last attempt.
 */
#include "support/win32_screen.h"

#include <cstdio>
#include <string>

#include "platform/win32/dib.h"
#include "support/win32_host.h"

namespace glsurface::test {

// Returns width * height values with row 0 first, or an empty vector when any GDI step fails.
std::vector<std::uint32_t> screenUnder(HWND window, int width, int height) {
    POINT origin{0, 0};
    // BitBlt reads from the screen DC, so the client origin is turned into screen coordinates.
    ClientToScreen(window, &origin);
    void* bits = nullptr;
    std::vector<std::uint32_t> out;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = glsurface::win32::createTopDownDib(memory, width, height, bits);
    if (screen && memory && bitmap) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY)) {
            // Pending GDI drawing must finish before the DIB memory is read.
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            out.assign(p, p + static_cast<std::size_t>(width) * height);
            // Clears the top byte, leaving the 24 colour bits that are compared with expected.
            for (std::uint32_t& v : out) v &= 0xFFFFFF;
        }
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    return out;
}

::testing::AssertionResult screenShows(HWND window, int width, int height,
                                       const std::function<std::uint32_t(int, int)>& expected) {
    std::string failure = "GDI could not read the screen";
    // Makes up to 40 reads 50 ms apart, about two seconds in all; each successful read starts a
    // fresh comparison.
    for (int attempt = 0; attempt < 40; ++attempt) {
        HostWindow::pump();
        const std::vector<std::uint32_t> px = screenUnder(window, width, height);
        if (!px.empty()) {
            failure.clear();
            for (int y = 0; y < height && failure.empty(); ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t got = px[static_cast<std::size_t>(y) * width + x];
                    if (got != expected(x, y)) {
                        char text[96];
                        std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, expected %06X", x, y,
                                      static_cast<unsigned>(got), static_cast<unsigned>(expected(x, y)));
                        failure = text;
                        break;
                    }
                }
            }
            if (failure.empty()) return ::testing::AssertionSuccess();
        }
        Sleep(50);
    }
    // Reports the last attempt's first mismatch, or the read failure if no read ever succeeded.
    return ::testing::AssertionFailure() << failure;
}

}  // namespace glsurface::test
