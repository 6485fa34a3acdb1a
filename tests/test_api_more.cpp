// The exports beyond the first five, as a host calls them: whole frames into
// a host buffer, text widths, version, last error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;

// A frame with a text, a polygon and rectangles: something in every pixel class.
StreamWriter sampleFrame() {
    StreamWriter w;
    w.rectangle(0, 0, 40, 30, 0x336699)
        .rectangle(50, 10, 30, 20, 0xFFFFFF, 0xFF0000, 2.0f)
        .textBox(0, 30, 120, 30, 0x000000, 16.0f, 0, u"Frame 42")
        .line(0, 75, 120, 75, 0x00AA00, 1.0f);
    const float xy[] = {90, 40, 118, 50, 95, 70};
    w.polygon(0x884422, xy, 3);
    return w;
}

TEST(ApiImage, EqualsTheProbeAtSampledPixelsInBgraRowsTopFirst) {
    const StreamWriter w = sampleFrame();
    // The stride is 120 * 4 + 12 = 492 bytes, so each row ends with 12 padding bytes past its 480
    // pixel bytes; they must survive the render.
    constexpr int kW = 120, kH = 80, kStride = kW * 4 + 12;  // a stride with padding
    // Every byte starts as 0xEE, so any byte the render does not write keeps that value and can be
    // told apart from pixels it wrote.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kStride) * kH, 0xEE);
    ASSERT_EQ(gpu_render_image(w.data(), w.size(), kW, kH, 0, 0, pixels.data(), kStride), GLSURFACE_IMAGE_OK)
        << gpu_last_error();
    int compared = 0;
    for (int y = 0; y < kH; y += 3) {
        // The first column shifts from row to row, for example y = 3 gives 21 % 5 = 1, so the
        // samples on successive rows do not line up in the same columns.
        for (int x = (y * 7) % 5; x < kW; x += 5) {
            const std::uint8_t* p = &pixels[static_cast<std::size_t>(y) * kStride + static_cast<std::size_t>(x) * 4];
            // The buffer holds B, G, R, A in that byte order; they are packed back as A << 24 | R
            // << 16 | G << 8 | B to compare with what the probe returns.
            const std::uint32_t image = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
                                        (std::uint32_t(p[1]) << 8) | p[0];
            ASSERT_EQ(image, gpu_probe_pixel(w.data(), w.size(), kW, kH, x, y)) << "pixel (" << x << ", " << y << ")";
            // Sampling stops after 61 comparisons; the check after the inner loop then leaves the
            // row loop too.
            if (++compared > 60) break;
        }
        if (compared > 60) break;
    }
    // The padding after each row is the host's and stays untouched.
    for (int y = 0; y < kH; ++y) EXPECT_EQ(pixels[static_cast<std::size_t>(y) * kStride + kW * 4], 0xEE) << y;
}

TEST(ApiImage, BackgroundAndTextModeAreTheFramesOwn) {
    StreamWriter w;
    w.rectangle(2, 2, 4, 4, 0x00FF00);
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    // Background 0x102030 with text mode 1; the stride of 32 is exactly 8 * 4, so these rows have
    // no padding.
    ASSERT_EQ(gpu_render_image(w.data(), w.size(), 8, 8, 0x102030, 1, pixels.data(), 32), GLSURFACE_IMAGE_OK);
    EXPECT_EQ(pixels[0], 0x30);  // B, G, R, A of the background
    EXPECT_EQ(pixels[1], 0x20);
    EXPECT_EQ(pixels[2], 0x10);
    EXPECT_EQ(pixels[3], 0xFF);
    // Pixel (3, 3) lies inside the rectangle spanning columns and rows 2 to 5; its offset is (3 *
    // 8 + 3) * 4 = 108, and byte 109 is its green channel.
    const std::size_t inside = (3 * 8 + 3) * 4;
    EXPECT_EQ(pixels[inside + 1], 0xFF);
    // A background of -1 renders as white, so the blue byte of the first pixel becomes 0xFF.
    ASSERT_EQ(gpu_render_image(w.data(), w.size(), 8, 8, -1, 0, pixels.data(), 32), GLSURFACE_IMAGE_OK);
    EXPECT_EQ(pixels[0], 0xFF) << "negative background is white";
}

TEST(ApiImage, BadArgumentsGetTheirCodeAndLeaveTheBufferAlone) {
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x5A);
    struct Case {
        const char* what;
        int width, height, stride;
        bool nullBuffer;
        int code;
    } cases[] = {
        {"zero width", 0, 4, 64, false, GLSURFACE_IMAGE_BAD_SIZE},
        {"negative height", 4, -1, 64, false, GLSURFACE_IMAGE_BAD_SIZE},
        {"stride below the width", 16, 4, 63, false, GLSURFACE_IMAGE_BAD_BUFFER},
        {"negative stride", 4, 4, -16, false, GLSURFACE_IMAGE_BAD_BUFFER},
        {"no buffer", 4, 4, 16, true, GLSURFACE_IMAGE_BAD_BUFFER},
    };
    for (const Case& c : cases) {
        // Every case passes an empty stream, so only the size, stride and buffer checks can decide
        // the returned code; each failure must also leave a non-empty message.
        EXPECT_EQ(gpu_render_image(nullptr, 0, c.width, c.height, 0, 0, c.nullBuffer ? nullptr : pixels.data(),
                                   c.stride),
                  c.code)
            << c.what;
        EXPECT_STRNE(gpu_last_error(), "") << c.what;
    }
    // No failing call may write any byte: the whole buffer still holds 0x5A.
    for (std::uint8_t b : pixels) ASSERT_EQ(b, 0x5A);
}

std::u16string repeat(const std::u16string& s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

float measure(const std::u16string& text, float size, int flags = 0) {
    // The u16string's code units are passed as 16-bit values together with their count.
    return gpu_measure_text(reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<int32_t>(text.size()),
                            size, flags);
}

std::vector<std::uint8_t> image(const StreamWriter& w, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // The frame renders on a white background (-1) with a tightly packed stride, and 0 is expected
    // back.
    EXPECT_EQ(gpu_render_image(w.data(), w.size(), width, height, -1, 0, pixels.data(), width * 4), 0);
    return pixels;
}

// A centred box as wide as the measure is not shortened: it draws exactly
// what a clipped text (never shortened) draws from the same pen. A box a
// pixel narrower is shortened: the ellipsis makes it differ.
TEST(ApiMeasure, AgreesWithTheShorteningDecision) {
    const std::u16string text = u"Measured 12,345.67";
    for (float size : {13.0f, 20.0f}) {
        const float width = measure(text, size);
        ASSERT_GT(width, 50.0f);
        struct Case {
            float boxWidth;
            bool shortened;
        } cases[] = {{width, false}, {width - 1.0f, true}};
        for (const Case& c : cases) {
            StreamWriter box, clipped;
            box.textBox(0, 0, c.boxWidth, 30, 0, size, glsurface::kTextCentred, text);
            // The clipped text's pen starts where a centred text of the measured width would
            // start: at offset 0 when the box is exactly that width, and at -0.5 when it is one
            // pixel narrower.
            clipped.clippedText(0, 0, 300, 30, (c.boxWidth - width) * 0.5f, 0, size, 0, text);
            EXPECT_EQ(image(box, 300, 30) != image(clipped, 300, 30), c.shortened)
                << "size " << size << ", box width " << c.boxWidth << " for a text measuring " << width;
        }
    }
}

TEST(ApiMeasure, WidthsAddUpAndFollowSizeAndWeight) {
    const float one = measure(u"0", 20.0f);
    ASSERT_GT(one, 0.0f);
    // The expected width repeats one digit's width per unit of size ten times, then scales the sum
    // by 20, so that EXPECT_FLOAT_EQ can hold within float rounding.
    EXPECT_FLOAT_EQ(measure(repeat(u"0", 10), 20.0f), [&] {
        float total = 0;  // the same additions, in order
        for (int i = 0; i < 10; ++i) total = total + one / 20.0f;
        return total * 20.0f;
    }());
    // Doubling the size from 20 to 40 must double the width to within 1e-3.
    EXPECT_NEAR(measure(u"0123456789", 40.0f), 2.0f * measure(u"0123456789", 20.0f), 1e-3f);
    EXPECT_GE(measure(u"Bold text", 20.0f, glsurface::kTextBold), measure(u"Bold text", 20.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An empty text, a size that is zero, negative or NaN, and a null text each measure 0.
    EXPECT_EQ(measure(u"", 20.0f), 0.0f);
    EXPECT_EQ(measure(u"x", 0.0f), 0.0f);
    EXPECT_EQ(measure(u"x", -3.0f), 0.0f);
    EXPECT_EQ(measure(u"x", nan), 0.0f);
    EXPECT_EQ(gpu_measure_text(nullptr, 3, 20.0f, 0), 0.0f);
}

TEST(ApiInfo, VersionAndLastError) {
    const std::string version = gpu_version();
    EXPECT_FALSE(version.empty());
    // The version string must contain exactly two dots.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    std::vector<std::uint8_t> pixels(4);
    // A zero width gives the bad-size code, and the last error names the width.
    ASSERT_EQ(gpu_render_image(nullptr, 0, 0, 1, 0, 0, pixels.data(), 4), GLSURFACE_IMAGE_BAD_SIZE);
    EXPECT_NE(std::string(gpu_last_error()).find("width"), std::string::npos) << gpu_last_error();
}

}  // namespace
