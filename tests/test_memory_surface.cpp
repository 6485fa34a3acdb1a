// Memory surfaces through the exported functions, on every OS: frames read in
// place with gpu_frame_pixels equal what gpu_render_image draws of the same
// stream (an independent offscreen surface made per call), the damage
// rectangle covers every pixel that changed and no more than the bands
// around it, and bad input gets a reason and no crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "table_frame.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;

constexpr std::int32_t kWhite = 0xFFFFFF;

// A frame's pixels as gpu_render_image gives them: rows of width * 4 bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    const std::uint8_t* row(int y) const { return &bgra[static_cast<std::size_t>(y) * width * 4]; }
};

Image renderImage(const StreamWriter& w, int width, int height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    EXPECT_EQ(gpu_render_image(w.data(), w.size(), width, height, kWhite, 0, image.bgra.data(), width * 4),
              GLSURFACE_IMAGE_OK)
        << gpu_last_error();
    return image;
}

// The surface's last frame, copied, with the stride it came with checked.
Image framePixels(GlsSurfaceHandle s, int width, int height) {
    std::int32_t stride = -1;
    const std::uint8_t* pixels = gpu_frame_pixels(s, &stride);
    Image image{width, height, {}};
    EXPECT_NE(pixels, nullptr) << gpu_last_error();
    EXPECT_GE(stride, width * 4);
    if (!pixels || stride < width * 4) return image;
    image.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.bgra[static_cast<std::size_t>(y) * width * 4], pixels + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(width) * 4);
    return image;
}

::testing::AssertionResult samePixels(const Image& actual, const Image& expected) {
    if (actual.bgra.size() != expected.bgra.size()) return ::testing::AssertionFailure() << "no frame of that size";
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::uint8_t* a = actual.row(y) + x * 4;
            const std::uint8_t* e = expected.row(y) + x * 4;
            if (std::memcmp(a, e, 4) != 0)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is B,G,R,A " << int(a[0]) << "," << int(a[1]) << ","
                       << int(a[2]) << "," << int(a[3]) << ", gpu_render_image drew " << int(e[0]) << ","
                       << int(e[1]) << "," << int(e[2]) << "," << int(e[3]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Rows [first, last] in which two frames differ; first > last when none.
void differingRows(const Image& a, const Image& b, int& first, int& last) {
    first = a.height;
    last = -1;
    for (int y = 0; y < a.height; ++y) {
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4) == 0) continue;
        if (first == a.height) first = y;
        last = y;
    }
}

std::string text(const GlsRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at (" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ")";
}

StreamWriter tableFrame(int width, int height, int scrollRow) {
    StreamWriter w;
    glsurface::examples::buildTableFrame(w, width, height, scrollRow);
    return w;
}

// A grid of 8 rows of 4 cells, 24 pixels a row; cell (changedRow, 1) reads
// `changed`.
StreamWriter cellGrid(int changedRow, const std::u16string& changed) {
    StreamWriter w;
    for (int row = 0; row < 8; ++row) {
        const float y = 24.0f * row;
        w.rectangle(0, y, 320, 24, row % 2 ? 0xF2F5F9 : 0xFFFFFF);
        for (int column = 0; column < 4; ++column) {
            const std::u16string cell = row == changedRow && column == 1 ? changed : u"Cell " + std::u16string(1, u'A' + column);
            w.textBox(80.0f * column, y, 80, 24, 0x202020, 13.0f, 0, cell);
        }
        w.line(0, y + 23.5f, 320, y + 23.5f, 0xC4CAD2, 1.0f);
    }
    return w;
}

struct MemorySurface {
    explicit MemorySurface(int width, int height) : handle(gpu_attach_memory(width, height)) {}
    ~MemorySurface() { gpu_detach(handle); }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
    void render(const StreamWriter& w) { gpu_render(handle, w.data(), w.size(), kWhite, 0); }
    int damage(GlsRect& rect) { return gpu_frame_damage(handle, &rect); }
    GlsSurfaceHandle handle;
};

TEST(MemorySurface, TableFramesEqualRenderImageFrameAfterFrame) {
    constexpr int kW = 1280, kH = 720;
    MemorySurface s(kW, kH);
    ASSERT_NE(s.handle, nullptr) << gpu_last_error();
    // A first frame, then frames scrolled by a row and back: the later ones
    // redraw only what changed over the kept frame.
    for (int scroll : {0, 1, 1, 0, 40}) {
        SCOPED_TRACE("scrolled to row " + std::to_string(scroll));
        const StreamWriter w = tableFrame(kW, kH, scroll);
        s.render(w);
        EXPECT_TRUE(samePixels(framePixels(s.handle, kW, kH), renderImage(w, kW, kH)));
    }
}

TEST(MemorySurface, DamageCoversWhatChangedFromFrameToFrame) {
    constexpr int kW = 320, kH = 200;
    MemorySurface s(kW, kH);
    ASSERT_NE(s.handle, nullptr) << gpu_last_error();
    GlsRect rect{-1, -1, -1, -1};

    // Before any frame there is nothing to read.
    std::int32_t stride = -1;
    EXPECT_EQ(gpu_frame_pixels(s.handle, &stride), nullptr);
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(s.damage(rect), GLSURFACE_DAMAGE_FAILED);
    EXPECT_NE(std::string(gpu_last_error()).find("no frame"), std::string::npos) << gpu_last_error();

    // The first frame: all of it.
    const StreamWriter first = cellGrid(3, u"Cell B");
    s.render(first);
    ASSERT_EQ(s.damage(rect), GLSURFACE_DAMAGE_CHANGED);
    EXPECT_EQ(text(rect), text(GlsRect{0, 0, kW, kH}));
    const Image firstImage = renderImage(first, kW, kH);
    EXPECT_TRUE(samePixels(framePixels(s.handle, kW, kH), firstImage));
    const std::uint8_t* pixels = gpu_frame_pixels(s.handle, &stride);

    // The same frame again: nothing, and the frame is where it was.
    s.render(first);
    EXPECT_EQ(s.damage(rect), GLSURFACE_DAMAGE_NONE);
    EXPECT_EQ(text(rect), text(GlsRect{0, 0, 0, 0}));
    EXPECT_EQ(gpu_frame_pixels(s.handle, &stride), pixels) << "frames are read in place";
    EXPECT_TRUE(samePixels(framePixels(s.handle, kW, kH), firstImage));

    // One cell changed: a rectangle around its row, holding every pixel the
    // two frames differ in, as drawn independently.
    const StreamWriter changed = cellGrid(3, u"Changed!");
    s.render(changed);
    ASSERT_EQ(s.damage(rect), GLSURFACE_DAMAGE_CHANGED);
    const Image changedImage = renderImage(changed, kW, kH);
    EXPECT_TRUE(samePixels(framePixels(s.handle, kW, kH), changedImage));
    EXPECT_EQ(gpu_frame_pixels(s.handle, &stride), pixels);
    int firstRow = 0, lastRow = 0;
    differingRows(firstImage, changedImage, firstRow, lastRow);
    ASSERT_LE(firstRow, lastRow) << "the cell's new text changes pixels";
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.width, kW);
    EXPECT_LE(rect.y, firstRow) << text(rect);
    EXPECT_GT(rect.y + rect.height, lastRow) << text(rect);
    EXPECT_LE(rect.height, 64) << "two bands of rows at most for one row of cells: " << text(rect);

    // A resize: nothing to read until the next frame, which is whole.
    gpu_resize(s.handle, 300, 180);
    EXPECT_EQ(gpu_frame_pixels(s.handle, &stride), nullptr);
    EXPECT_EQ(s.damage(rect), GLSURFACE_DAMAGE_FAILED);
    s.render(changed);
    ASSERT_EQ(s.damage(rect), GLSURFACE_DAMAGE_CHANGED);
    EXPECT_EQ(text(rect), text(GlsRect{0, 0, 300, 180}));
    EXPECT_TRUE(samePixels(framePixels(s.handle, 300, 180), renderImage(changed, 300, 180)));
}

TEST(MemorySurface, PixelsAreOpaqueBgraTopRowFirst) {
    MemorySurface s(6, 4);
    ASSERT_NE(s.handle, nullptr) << gpu_last_error();
    StreamWriter w;
    w.rectangle(0, 0, 6, 1, 0x112233).rectangle(0, 3, 6, 1, 0x445566);
    gpu_render(s.handle, w.data(), w.size(), 0x778899, 0);
    std::int32_t stride = 0;
    const std::uint8_t* p = gpu_frame_pixels(s.handle, &stride);
    ASSERT_NE(p, nullptr) << gpu_last_error();
    const std::uint8_t top[4] = {0x33, 0x22, 0x11, 0xFF}, middle[4] = {0x99, 0x88, 0x77, 0xFF},
                       bottom[4] = {0x66, 0x55, 0x44, 0xFF};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(std::memcmp(p + x * 4, top, 4), 0) << x;
        EXPECT_EQ(std::memcmp(p + stride + x * 4, middle, 4), 0) << x;
        EXPECT_EQ(std::memcmp(p + 3 * stride + x * 4, bottom, 4), 0) << x;
    }
}

TEST(MemorySurface, BadInputGetsAReasonAndNoSurface) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        int width, height;
    } sizes[] = {{0, 10}, {10, 0}, {-3, 10}, {10, -1}, {32768, 10}, {10, 32768}, {kMax, kMax}, {-kMax - 1, 5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        EXPECT_EQ(gpu_attach_memory(size.width, size.height), nullptr);
        EXPECT_NE(std::string(gpu_last_error()).find("1 to 32767"), std::string::npos) << gpu_last_error();
    }

    // A null surface or a null out-pointer: null or FAILED, a reason, out-values cleared.
    std::int32_t stride = 99;
    GlsRect rect{9, 9, 9, 9};
    EXPECT_EQ(gpu_frame_pixels(nullptr, &stride), nullptr);
    EXPECT_EQ(stride, 0);
    EXPECT_NE(std::string(gpu_last_error()).find("no surface"), std::string::npos) << gpu_last_error();
    EXPECT_EQ(gpu_frame_damage(nullptr, &rect), GLSURFACE_DAMAGE_FAILED);
    EXPECT_EQ(text(rect), text(GlsRect{0, 0, 0, 0}));

    MemorySurface s(16, 16);
    ASSERT_NE(s.handle, nullptr) << gpu_last_error();
    gpu_render(s.handle, nullptr, 0, kWhite, 0);
    EXPECT_EQ(gpu_frame_pixels(s.handle, nullptr), nullptr);
    EXPECT_NE(std::string(gpu_last_error()).find("stride"), std::string::npos) << gpu_last_error();
    EXPECT_EQ(gpu_frame_damage(s.handle, nullptr), GLSURFACE_DAMAGE_FAILED);
    EXPECT_NE(std::string(gpu_last_error()).find("rectangle"), std::string::npos) << gpu_last_error();

    // A resize out of range keeps the size and the frame.
    for (const auto& size : sizes) {
        gpu_resize(s.handle, size.width, size.height);
        EXPECT_NE(std::string(gpu_last_error()).find("1 to 32767"), std::string::npos) << gpu_last_error();
        EXPECT_NE(gpu_frame_pixels(s.handle, &stride), nullptr) << size.width << "x" << size.height;
        EXPECT_EQ(stride, 16 * 4);
    }

    // Empty and cut streams draw what they hold, as on any surface.
    const std::uint8_t cut[] = {'R', 0, 0};
    gpu_render(s.handle, cut, 3, 0x00FF00, 0);
    const std::uint8_t* p = gpu_frame_pixels(s.handle, &stride);
    ASSERT_NE(p, nullptr) << gpu_last_error();
    EXPECT_EQ(p[1], 0xFF);
    gpu_render(s.handle, nullptr, -5, 0x0000FF, 0);
    EXPECT_EQ(gpu_frame_pixels(s.handle, &stride)[0], 0xFF);
}

TEST(MemorySurface, SurfacesKeepTheirOwnFrames) {
    MemorySurface a(8, 8), b(8, 8);
    ASSERT_NE(a.handle, nullptr) << gpu_last_error();
    ASSERT_NE(b.handle, nullptr) << gpu_last_error();
    gpu_render(a.handle, nullptr, 0, 0xFF0000, 0);
    gpu_render(b.handle, nullptr, 0, 0x0000FF, 0);
    std::int32_t stride = 0;
    const std::uint8_t* pa = gpu_frame_pixels(a.handle, &stride);
    const std::uint8_t* pb = gpu_frame_pixels(b.handle, &stride);
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(pa[2], 0xFF);  // red in a
    EXPECT_EQ(pb[0], 0xFF);  // blue in b
    EXPECT_EQ(pb[2], 0x00);
}

}  // namespace
