/*
 * Reads window contents back from the X server with XGetImage and converts each pixel to 0xRRGGBB
 * using the image's own channel masks. windowShows fetches the whole rectangle as one image,
 * compares it row by row against the expected function, and stops at the first mismatch.
 * windowRegionIs wraps windowShows with a constant colour. windowPixel reads a single pixel, and
 * XSync is not called there.
 */
#include "support/x11_window_pixels.h"

#include <X11/Xutil.h>

namespace glsurface::test {

namespace {

// One channel of an X pixel scaled to 0..255.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

std::uint32_t pixelRgb(const XImage* image, unsigned long pixel) {
    return (channel(pixel, image->red_mask) << 16) | (channel(pixel, image->green_mask) << 8) |
           channel(pixel, image->blue_mask);
}

std::uint32_t windowPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const std::uint32_t rgb = pixelRgb(image, XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return rgb;
}

::testing::AssertionResult windowShows(Display* display, Window window, int x0, int y0, int x1, int y1,
                                       const std::function<std::uint32_t(int, int)>& expected) {
    // The sync ensures the server has drawn earlier requests on this connection before the image
    // is taken.
    XSync(display, False);
    XImage* image = XGetImage(display, window, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!image) return ::testing::AssertionFailure() << "XGetImage failed (window not viewable?)";
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // The `&& result` condition ends the outer loop after the inner break.
    for (int y = y0; y < y1 && result; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t got = pixelRgb(image, XGetPixel(image, x - x0, y - y0));
            if (got != expected(x, y)) {
                result = ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                                       << ", expected " << expected(x, y);
                break;
            }
        }
    }
    // The image is freed on both the success and failure paths.
    XDestroyImage(image);
    return result;
}

::testing::AssertionResult windowRegionIs(Display* display, Window window, int x0, int y0, int x1, int y1,
                                          std::uint32_t rgb) {
    return windowShows(display, window, x0, y0, x1, y1, [rgb](int, int) { return rgb; });
}

}  // namespace glsurface::test
