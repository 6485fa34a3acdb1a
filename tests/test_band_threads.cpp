// The software renderer draws the same pixels whether a flush's bands are
// drawn by one thread or two: frames of solid quads, glyph quads whose ink
// meets and whose margins only touch, scaled glyphs, a scissor, lines and
// polygons, each drawn with one and with two threads and compared word for
// word. Run under ThreadSanitizer by the linux-tsan preset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "glsurface/stream_writer.hpp"
#include "render/batches.h"
#include "render/software/band_threads.h"
#include "render/software/software_renderer.h"
#include "table_frame.h"

namespace {

using glsurface::GlyphBatch;
using glsurface::QuadBatch;
using glsurface::SoftwareRenderer;

constexpr std::int32_t kAtlasEdge = 64;

// A small deterministic generator.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// An atlas of 8 by 8 cells, each a glyph with a blank margin around ink of
// varying coverage per channel.
std::vector<std::uint8_t> atlasBitmap() {
    std::vector<std::uint8_t> rgb(kAtlasEdge * kAtlasEdge * 3, 0);
    Random r{7};
    for (int y = 0; y < kAtlasEdge; ++y)
        for (int x = 0; x < kAtlasEdge; ++x) {
            const int cx = x % 8, cy = y % 8;
            if (cx == 0 || cy == 0 || cx == 7 || r.below(4) == 0) continue;
            for (int c = 0; c < 3; ++c) rgb[(y * kAtlasEdge + x) * 3 + c] = static_cast<std::uint8_t>(r.below(256));
        }
    return rgb;
}

void addQuad(GlyphBatch& b, float x, float y, float w, float h, float u, float v, float tw, float th, float red,
             float green, float blue) {
    b.positions.append({x, y, x + w, y, x + w, y + h, x, y + h});
    b.texcoords.append({u, v, u + tw, v, u + tw, v + th, u, v + th});
    for (int i = 0; i < 4; ++i) b.colours.append({red, green, blue});
}

void addRect(QuadBatch& b, float x, float y, float w, float h, float red, float green, float blue) {
    b.positions.append({x, y, x + w, y, x + w, y + h, x, y + h});
    for (int i = 0; i < 4; ++i) b.colours.append({red, green, blue});
}

// One frame of `width` by `height`: a flush of cell fills and dense text
// (neighbouring glyphs one pixel apart, so margins and sometimes ink
// overlap), a scaled glyph, then lines, a polygon and a scissored flush.
std::vector<std::uint32_t> drawFrame(int threads, std::int32_t width, std::int32_t height, std::uint32_t seed) {
    glsurface::setBandThreads(threads);
    SoftwareRenderer r;
    r.createAtlas(kAtlasEdge);
    const std::vector<std::uint8_t> atlas = atlasBitmap();
    r.uploadGlyph(0, 0, kAtlasEdge, kAtlasEdge, atlas.data());
    r.beginFrame(width, height, seed % 2 ? 0xFFFFFF : 0x336699);
    Random rnd{seed};
    QuadBatch quads;
    GlyphBatch glyphs;
    const float e = static_cast<float>(kAtlasEdge);
    for (int y = 0; y < height; y += 24)
        for (int x = 0; x < width - 20; x += 90) {
            // Cells leave gaps now and then: the clear must show there.
            if (rnd.below(5) != 0) addRect(quads, x, y, 90 - rnd.below(3), 24, rnd.below(2) ? 1.0f : 0.9f, 0.95f, 0.97f);
            float gx = static_cast<float>(x + 3);
            for (int g = 0; g < 10; ++g) {
                const int cell = rnd.below(64);
                const float u = static_cast<float>(cell % 8 * 8), v = static_cast<float>(cell / 8 * 8);
                addQuad(glyphs, gx, static_cast<float>(y + 5 + rnd.below(3)), 8, 8, u / e, v / e, 8 / e, 8 / e,
                        rnd.below(256) / 255.0f, 0.2f, 0.1f);
                gx += static_cast<float>(5 + rnd.below(4));  // 8-wide glyphs 5 to 8 apart
            }
        }
    addQuad(glyphs, 10.5f, 30.25f, 37.0f, 41.0f, 0.0f, 0.0f, 16 / e, 16 / e, 0.0f, 0.0f, 0.0f);  // scaled
    r.drawBatches(quads, glyphs);
    quads.clear();
    glyphs.clear();
    r.drawLine(0.0f, 0.5f, static_cast<float>(width), static_cast<float>(height) - 0.5f, 1.5f, 0x102030);
    const float polygon[] = {5, 5, 180, 40, 60, 250, 150, 240, 20, 100};
    r.fillPolygon(polygon, 5, 0x804020);
    r.setScissor(glsurface::PixelRect{7, 33, width / 2, height / 2});
    for (int g = 0; g < 200; ++g) {
        const int cell = rnd.below(64);
        addQuad(glyphs, static_cast<float>(rnd.below(width)), static_cast<float>(rnd.below(height)), 8, 8,
                static_cast<float>(cell % 8 * 8) / e, static_cast<float>(cell / 8 * 8) / e, 8 / e, 8 / e, 0.5f, 0.7f,
                0.0f);
    }
    addRect(quads, 0, 0, 40, 300, 0.2f, 0.3f, 0.4f);
    r.drawBatches(quads, glyphs);
    r.clearScissor();
    r.endFrame();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const glsurface::PixelTarget t = r.target();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = t.pixels[static_cast<std::size_t>(y) * t.stride + x];
    glsurface::setBandThreads(0);
    return pixels;
}

TEST(BandThreads, OneAndTwoThreadsDrawTheSamePixels) {
    struct Case {
        std::int32_t width, height;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{320, 240, 1}, Case{333, 517, 2}, Case{200, 33, 3}, Case{640, 31, 4}}) {
        const std::vector<std::uint32_t> one = drawFrame(1, c.width, c.height, c.seed);
        const std::vector<std::uint32_t> two = drawFrame(2, c.width, c.height, c.seed);
        ASSERT_EQ(one.size(), two.size());
        std::size_t differing = 0, firstAt = 0;
        for (std::size_t i = 0; i < one.size(); ++i)
            if (one[i] != two[i] && differing++ == 0) firstAt = i;
        EXPECT_EQ(differing, 0u) << c.width << "x" << c.height << ", first at " << firstAt % c.width << ","
                                 << firstAt / c.width;
        // The frame is not blank: text and fills landed.
        std::size_t distinct = 0;
        for (std::size_t i = 1; i < one.size(); ++i) distinct += one[i] != one[i - 1];
        EXPECT_GT(distinct, one.size() / 20) << c.width << "x" << c.height;
    }
}

// Several frames in a row on one renderer, two threads each flush: the pool
// is reused and every frame matches a one-thread renderer's.
TEST(BandThreads, ARendererDrawsFrameAfterFrameAlike) {
    for (std::uint32_t seed = 10; seed < 16; ++seed)
        EXPECT_EQ(drawFrame(2, 300, 200, seed), drawFrame(1, 300, 200, seed)) << seed;
}

// The table frame at full HD through a headless software surface: real
// glyphs from the font, batched cell fills and grid lines; two threads are
// what the renderer picks at this size, one is forced.
TEST(BandThreads, TheTableFrameIsTheSameOnOneAndTwoThreads) {
    constexpr std::int32_t kWidth = 1920, kHeight = 1080;
    glsurface::StreamWriter w;
    glsurface::examples::buildTableFrame(w, kWidth, kHeight, 3);
    auto draw = [&](int threads) {
        glsurface::setBandThreads(threads);
        glsurface::Surface s;
        std::vector<std::uint8_t> rgba;
        if (!glsurface::createSurfaceWindow(s, 0, kWidth, kHeight, false, glsurface::SurfaceKind::Software))
            return rgba;
        rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (int frame = 0; frame < 2; ++frame)
            glsurface::drawFrame(s, w.data(), static_cast<std::uint64_t>(w.size()), 0xFFFFFF);
        s.renderer->readPixels(0, 0, kWidth, kHeight, rgba.data(), static_cast<std::size_t>(kWidth) * 4,
                               glsurface::PixelOrder::Rgba);
        glsurface::releaseSurfaceObjects(s);
        glsurface::setBandThreads(0);
        return rgba;
    };
    const std::vector<std::uint8_t> one = draw(1), two = draw(2);
    ASSERT_FALSE(one.empty()) << "no headless software surface";
    ASSERT_EQ(one.size(), two.size());
    std::size_t differing = 0, inked = 0;
    for (std::size_t i = 0; i < one.size(); i += 4) {
        differing += one[i] != two[i] || one[i + 1] != two[i + 1] || one[i + 2] != two[i + 2];
        inked += one[i] < 0x80;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 10000u);  // the texts were drawn
}

}  // namespace
