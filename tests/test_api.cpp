// The exported functions as a host calls them, on the offscreen probe path
// (needs no window; the surface tests of each OS cover attached surfaces).
#include <gtest/gtest.h>

#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

TEST(Api, NullHandleIsIgnored) {
    const std::uint8_t f = 'F';
    gpu_render(nullptr, &f, 1, 0x123456, 1);
    gpu_resize(nullptr, 10, 10);
    gpu_detach(nullptr);
    // Nothing of the library was touched: a frame still renders as it should.
    StreamWriter w;
    w.rectangle(0, 0, 4, 4, 0x123456);
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 4, 4, 1, 1), 0xFF123456u);
}

TEST(Api, ProbeOfEmptyStreamIsOpaqueBlack) {
    EXPECT_EQ(gpu_probe_pixel(nullptr, 0, 8, 8, 0, 0), kOpaqueBlack);
    EXPECT_EQ(gpu_probe_pixel(nullptr, 0, 8, 8, 7, 7), kOpaqueBlack);
}

TEST(Api, NegativeLengthOrNullStreamIsEmpty) {
    StreamWriter w;
    w.rectangle(0, 0, 8, 8, 0x00FF00);
    EXPECT_EQ(gpu_probe_pixel(w.data(), -w.size(), 8, 8, 4, 4), kOpaqueBlack);
    EXPECT_EQ(gpu_probe_pixel(nullptr, 29, 8, 8, 4, 4), kOpaqueBlack);
}

TEST(Api, ProbeReturnsRgbFromBit23Down) {
    StreamWriter w;
    w.rectangle(0, 0, 16, 16, 0x123456);
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 16, 16, 5, 9) & 0xFFFFFFu, 0x123456u);
}

TEST(Api, ProbeCountsRowsFromTheTop) {
    // A one-pixel-high bar on the top row and another on the bottom row.
    StreamWriter w;
    w.rectangle(0, 0, 10, 1, 0xFF0000).rectangle(0, 9, 10, 1, 0x0000FF);
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 10, 10, 3, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 10, 10, 3, 9) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 10, 10, 3, 5) & 0xFFFFFFu, 0u);
}

TEST(Api, SizesBelowOneAreRaisedToOne) {
    // The probe surface becomes 1 by 1: the rectangle covers its only pixel.
    StreamWriter w;
    w.rectangle(0, 0, 1, 1, 0x00FF00);
    struct Case {
        int width, height;
    } cases[] = {{0, 0}, {-5, 1}, {1, -7}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), c.width, c.height, 0, 0) & 0xFFFFFFu, 0x00FF00u)
            << c.width << "x" << c.height;
    }
}

TEST(Api, ProbeOutsideTheFrameIsTransparentBlack) {
    StreamWriter w;
    w.rectangle(-10, -10, 30, 30, 0xFFFFFF);  // covers the frame and beyond
    struct Case {
        int x, y;
    } cases[] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}, {100, 100}, {-1, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 4, 4, c.x, c.y), 0u) << c.x << ", " << c.y;
    }
    EXPECT_EQ(gpu_probe_pixel(w.data(), w.size(), 4, 4, 3, 3), 0xFFFFFFFFu) << "the last pixel inside";
}

}  // namespace
