// The software renderer's own contract, beyond the pixels it shares with the
// OpenGL renderer (test_renderer_parity): where it draws (a caller's pixel
// target, or its own buffer), what a read-back leaves alone, and its copy of
// the glyph atlas. Needs no display and no GL.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "render/batches.h"
#include "render/software/pixel_fill_wide.h"
#include "render/software/software_renderer.h"

namespace {

using glsurface::PixelOrder;
using glsurface::PixelTarget;
using glsurface::SoftwareRenderer;

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr std::uint32_t kPadding = 0x12345678u;

// A target of width x height pixels whose rows are `stride` words apart,
// every word set to kPadding.
struct Buffer {
    std::vector<std::uint32_t> words;
    PixelTarget target;
    Buffer(std::int32_t width, std::int32_t height, std::int32_t stride)
        : words(static_cast<std::size_t>(stride) * height, kPadding) {
        target = PixelTarget{words.data(), width, height, stride};
    }
    std::uint32_t at(int x, int y) const { return words[static_cast<std::size_t>(y) * target.stride + x]; }
};

TEST(SoftwareRenderer, DrawsIntoATargetOfItsSizeAndLeavesTheRowPaddingAlone) {
    Buffer b(5, 3, 8);
    SoftwareRenderer r;
    r.setTarget(b.target);
    r.beginFrame(5, 3, 0xFF0000);
    EXPECT_EQ(r.target().pixels, b.words.data());
    EXPECT_EQ(r.target().stride, 8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.at(x, y), kOpaqueRed) << x << "," << y;
        for (int x = 5; x < 8; ++x) EXPECT_EQ(b.at(x, y), kPadding) << x << "," << y;
    }
}

TEST(SoftwareRenderer, UsesItsOwnBufferWhenTheTargetSizeDiffers) {
    Buffer b(5, 3, 5);
    SoftwareRenderer r;
    r.setTarget(b.target);
    r.beginFrame(6, 3, 0x00FF00);
    EXPECT_NE(r.target().pixels, b.words.data());
    EXPECT_EQ(r.target().width, 6);
    EXPECT_EQ(r.target().stride, 6);
    for (std::uint32_t w : b.words) EXPECT_EQ(w, kPadding);
    // The own buffer is kept while the size stays, and the target is taken
    // again as soon as the size is its own.
    const std::uint32_t* own = r.target().pixels;
    r.beginFrame(6, 3, 0);
    EXPECT_EQ(r.target().pixels, own);
    r.beginFrame(5, 3, 0);
    EXPECT_EQ(r.target().pixels, b.words.data());
}

// A kept frame limited to runs of rows draws those rows and no other, by
// every kind of drawing, however many runs it is given (more than a list
// holds are merged, so a few rows between them may be drawn too).
TEST(SoftwareRenderer, AKeptFrameDrawsOnlyItsRunsOfRows) {
    constexpr int kWidth = 8, kHeight = 300;
    constexpr std::uint32_t kOld = 0xFF111111u, kBackground = 0xFF222222u, kInk = 0xFF333333u;
    const std::pair<int, int> asked[] = {{2, 3},    {10, 4},   {30, 2},   {36, 5},  {70, 1},  {90, 10},
                                         {120, 3},  {160, 2},  {165, 2},  {200, 20}, {250, 5}, {290, 10}};
    enum class Kind { Clear, SolidQuads, Rectangle, Line, Polygon };
    for (Kind kind : {Kind::Clear, Kind::SolidQuads, Kind::Rectangle, Kind::Line, Kind::Polygon}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SoftwareRenderer r;
        r.beginFrame(kWidth, kHeight, 0x111111);
        r.endFrame();
        glsurface::RowRuns runs;
        for (auto [top, height] : asked) runs.add(kWidth, top, top + height);
        r.limitNextFrame(runs);
        r.beginFrame(kWidth, kHeight, 0x222222);
        glsurface::clearBatches();
        glsurface::DrawStats stats;
        const float w = kWidth, h = kHeight;
        switch (kind) {
            case Kind::Clear: break;
            case Kind::SolidQuads: {
                glsurface::QuadBatch& quads = glsurface::quadBatch();
                quads.positions.append({0, 0, w, 0, w, h, 0, h});
                const float c[3] = {0x33 / 255.0f, 0x33 / 255.0f, 0x33 / 255.0f};
                for (int v = 0; v < 4; ++v) quads.colours.append(c, 3);
                glsurface::flushBatches(r, stats);
                break;
            }
            case Kind::Rectangle: r.drawRectangle(0, 0, w, h, 0x333333, -1, 0); break;
            case Kind::Line: r.drawLine(w / 2, -10, w / 2, h + 10, 4, 0x333333); break;
            case Kind::Polygon: {
                const float points[] = {-1, -1, w + 1, -1, w + 1, h + 1, -1, h + 1};
                r.fillPolygon(points, 4, 0x333333);
                break;
            }
        }
        r.endFrame();
        const glsurface::RowRuns drawn = r.drawnRows();
        EXPECT_LE(drawn.count, glsurface::kMostRowRuns);
        const std::uint32_t* pixels = r.target().pixels;
        for (int y = 0; y < kHeight; ++y) {
            bool wanted = false;
            for (auto [top, height] : asked) wanted = wanted || (y >= top && y < top + height);
            const std::uint32_t got = pixels[static_cast<std::size_t>(y) * kWidth + kWidth / 2];
            if (wanted) {
                EXPECT_TRUE(drawn.holdsRow(y)) << "row " << y << " was asked for";
            }
            EXPECT_EQ(got, drawn.holdsRow(y) ? (kind == Kind::Clear ? kBackground : kInk) : kOld) << "row " << y;
        }
    }
}

// The fill the renderer picks (32-byte stores and a masked tail where the
// processor has them) sets exactly the pixels asked for, for every length up
// to past a group of 32 and every start within a 32-byte line, and nothing
// on either side; a pixel whose bytes agree (the C library's block set in the
// portable fill) as well as one whose bytes differ.
TEST(SoftwareRenderer, RowFillsSetExactlyTheirPixels) {
    const glsurface::PixelFill fill = glsurface::pixelFill();
    for (std::uint32_t pixel : {0xFFFFFFFFu, 0xFF336699u})
        for (std::size_t start = 0; start < 8; ++start)
            for (std::size_t n = 0; n <= 70; ++n) {
                std::vector<std::uint32_t> row(start + n + 16, kPadding);
                fill(row.data() + start, n, pixel);
                for (std::size_t i = 0; i < row.size(); ++i)
                    ASSERT_EQ(row[i], i >= start && i < start + n ? pixel : kPadding)
                        << "pixel " << std::hex << pixel << std::dec << ", start " << start << ", length " << n
                        << ", at " << i;
            }
}

TEST(SoftwareRenderer, WithoutATargetItDrawsIntoItsOwnBuffer) {
    SoftwareRenderer r;
    r.beginFrame(4, 4, -1);
    ASSERT_NE(r.target().pixels, nullptr);
    EXPECT_EQ(r.target().pixels[15], 0xFFFFFFFFu);
}

TEST(SoftwareRenderer, ReadPixelsCopiesTopRowFirstAndLeavesWhatLiesOutsideTheFrame) {
    SoftwareRenderer r;
    r.beginFrame(4, 3, 0x000000);
    r.drawRectangle(0, 0, 4, 1, 0x102030, -1, 1.0f);  // top row
    // A 3x3 read at (2, -1): row 0 and column 4 lie outside the frame.
    std::vector<std::uint8_t> rgba(3 * 3 * 4, 0xAB);
    r.readPixels(2, -1, 3, 3, rgba.data(), 3 * 4, PixelOrder::Rgba);
    auto px = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * 3 + x) * 4]; };
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(x, 0)[0], 0xAB) << "above the frame";
    for (int y = 0; y < 3; ++y) EXPECT_EQ(px(2, y)[3], 0xAB) << "right of the frame";
    EXPECT_EQ(px(0, 1)[0], 0x10);
    EXPECT_EQ(px(0, 1)[1], 0x20);
    EXPECT_EQ(px(0, 1)[2], 0x30);
    EXPECT_EQ(px(0, 1)[3], 0xFF);
    EXPECT_EQ(px(1, 2)[0], 0x00);
    EXPECT_EQ(px(1, 2)[3], 0xFF);

    // B, G, R, A into rows padded past the width: the padding stays.
    std::vector<std::uint8_t> bgra(2 * 10, 0xAB);
    r.readPixels(0, 0, 2, 2, bgra.data(), 10, PixelOrder::Bgra);
    const std::uint8_t expected[2 * 10] = {0x30, 0x20, 0x10, 0xFF, 0x30, 0x20, 0x10, 0xFF, 0xAB, 0xAB,
                                           0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xAB, 0xAB};
    for (std::size_t i = 0; i < bgra.size(); ++i) EXPECT_EQ(bgra[i], expected[i]) << "byte " << i;
}

TEST(SoftwareRenderer, AtlasCopyTakesGlyphsInsideItOnlyAndWipesToZero) {
    SoftwareRenderer r;
    r.createAtlas(8);
    std::vector<std::uint8_t> atlas(8 * 8 * 3, 0xEE);
    r.readAtlas(atlas.data());
    for (std::uint8_t v : atlas) EXPECT_EQ(v, 0);

    const std::uint8_t glyph[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    r.uploadGlyph(6, 5, 2, 2, glyph);
    r.uploadGlyph(7, 0, 2, 2, glyph);   // one column past the edge: refused
    r.uploadGlyph(-1, 0, 2, 2, glyph);  // refused
    r.readAtlas(atlas.data());
    auto texel = [&](int x, int y) { return &atlas[(static_cast<std::size_t>(y) * 8 + x) * 3]; };
    EXPECT_EQ(texel(6, 5)[0], 1);
    EXPECT_EQ(texel(7, 5)[2], 6);
    EXPECT_EQ(texel(6, 6)[1], 8);
    EXPECT_EQ(texel(7, 6)[2], 12);
    int nonZero = 0;
    for (std::uint8_t v : atlas) nonZero += v != 0;
    EXPECT_EQ(nonZero, 12);

    r.wipeAtlas();
    r.readAtlas(atlas.data());
    for (std::uint8_t v : atlas) EXPECT_EQ(v, 0);
}

// A glyph quad at its raster size blends its texels exactly, channel by
// channel, by the measured 8-bit rules.
TEST(SoftwareRenderer, GlyphQuadBlendsEachChannelByTheMeasuredRules) {
    SoftwareRenderer r;
    r.beginFrame(4, 1, 0x98A9BA);
    r.createAtlas(16);
    const std::uint8_t texels[4 * 3] = {0, 0, 0, 255, 255, 255, 26, 43, 214, 128, 1, 254};
    r.uploadGlyph(0, 0, 4, 1, texels);
    glsurface::clearBatches();
    glsurface::GlyphBatch& glyphs = glsurface::glyphBatch();
    glyphs.positions.append({0, 0, 4, 0, 4, 1, 0, 1});
    glyphs.texcoords.append({0, 0, 4 / 16.0f, 0, 4 / 16.0f, 1 / 16.0f, 0, 1 / 16.0f});
    const float c[3] = {227 / 255.0f, 44 / 255.0f, 191 / 255.0f};
    for (int v = 0; v < 4; ++v) glyphs.colours.append(c, 3);
    glsurface::DrawStats stats;
    glsurface::flushBatches(r, stats);
    std::uint8_t rgba[4 * 4];
    r.readPixels(0, 0, 4, 1, rgba, sizeof rgba, PixelOrder::Rgba);
    const int dst[3] = {0x98, 0xA9, 0xBA}, colour[3] = {227, 44, 191};
    for (int x = 0; x < 4; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
            const int t = texels[x * 3 + ch];
            const int m = dst[ch] * (255 - t);
            const int first = (m + (m >> 8) + 128) >> 8;
            const int expected = std::min(255, first + (t * colour[ch] + 127) / 255);
            EXPECT_EQ(rgba[x * 4 + ch], expected) << "pixel " << x << " channel " << ch;
        }
    }
    EXPECT_TRUE(glyphs.empty());
    EXPECT_EQ(stats.glyphQuads, 1u);
    EXPECT_EQ(stats.drawCalls, 2u);
}


// The renderer skips the texels of a bitmap that hold no ink, as found when
// the bitmap was uploaded. Whatever later uploads put into a quad's texels
// must still be drawn: each case uploads full-coverage texels (the pixel
// then takes the glyph's colour exactly) and draws one quad; the reference
// is a plain model of the atlas, written by the same uploads.
TEST(SoftwareRenderer, GlyphQuadsDrawEveryInkedTexelWhateverWasUploadedBefore) {
    struct Upload {
        int x, y, width, height;
        std::vector<std::pair<int, int>> ink;  // inked texels, relative to (x, y)
        bool wipeFirst;
    };
    struct Case {
        const char* name;
        std::vector<Upload> uploads;
        int texX, texY, width, height;  // the quad's texels, drawn with its top-left at pixel (1, 1)
    };
    const Case cases[] = {
        {"one bitmap, ink in the middle", {{2, 2, 5, 4, {{2, 1}, {3, 2}}, false}}, 2, 2, 5, 4},
        {"margins only", {{0, 0, 4, 3, {{0, 0}, {3, 2}}, false}}, 0, 0, 4, 3},
        {"no ink at all", {{0, 0, 3, 3, {}, false}}, 0, 0, 3, 3},
        {"the same corner again after a wipe, ink elsewhere",
         {{0, 0, 5, 4, {{1, 1}}, false}, {0, 0, 5, 4, {{4, 3}, {0, 3}}, true}}, 0, 0, 5, 4},
        {"the same corner again without a wipe", {{0, 0, 5, 4, {{1, 1}}, false}, {0, 0, 5, 4, {{4, 0}}, false}}, 0, 0,
         5, 4},
        {"a later bitmap overlapping, ink in the first one's blank part",
         {{0, 0, 6, 4, {{1, 1}}, false}, {3, 2, 4, 4, {{0, 0}, {2, 1}}, false}}, 0, 0, 6, 4},
        {"a later bitmap inside, ink in the first one's blank part",
         {{0, 0, 6, 5, {{0, 0}}, false}, {2, 2, 2, 2, {{1, 1}}, false}}, 0, 0, 6, 5},
        {"a quad over two bitmaps side by side",
         {{0, 0, 3, 3, {{1, 1}}, false}, {3, 0, 3, 3, {{2, 2}}, false}}, 0, 0, 6, 3},
        {"a quad over part of a bitmap", {{0, 0, 6, 6, {{4, 4}, {1, 1}}, false}}, 1, 1, 4, 4},
    };
    constexpr int kEdge = 16, kFrame = 10;
    constexpr std::uint32_t kBackground = 0x204060, kGlyph = 0xFFC08010u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareRenderer r;
        r.createAtlas(kEdge);
        std::vector<bool> model(kEdge * kEdge, false);
        for (const Upload& u : c.uploads) {
            if (u.wipeFirst) {
                r.wipeAtlas();
                model.assign(model.size(), false);
            }
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(u.width) * u.height * 3, 0);
            for (int j = 0; j < u.height; ++j)
                for (int i = 0; i < u.width; ++i) model[(u.y + j) * kEdge + u.x + i] = false;
            for (auto [i, j] : u.ink) {
                for (int ch = 0; ch < 3; ++ch) rgb[(static_cast<std::size_t>(j) * u.width + i) * 3 + ch] = 255;
                model[(u.y + j) * kEdge + u.x + i] = true;
            }
            r.uploadGlyph(u.x, u.y, u.width, u.height, rgb.data());
        }
        r.beginFrame(kFrame, kFrame, kBackground);
        glsurface::clearBatches();
        glsurface::GlyphBatch& glyphs = glsurface::glyphBatch();
        const float x0 = 1, y0 = 1, x1 = 1.0f + c.width, y1 = 1.0f + c.height;
        const float e = kEdge, u0 = c.texX / e, v0 = c.texY / e, u1 = (c.texX + c.width) / e,
                    v1 = (c.texY + c.height) / e;
        glyphs.positions.append({x0, y0, x1, y0, x1, y1, x0, y1});
        glyphs.texcoords.append({u0, v0, u1, v0, u1, v1, u0, v1});
        const float colour[3] = {0xC0 / 255.0f, 0x80 / 255.0f, 0x10 / 255.0f};
        for (int v = 0; v < 4; ++v) glyphs.colours.append(colour, 3);
        glsurface::DrawStats stats;
        glsurface::flushBatches(r, stats);
        Buffer out(kFrame, kFrame, kFrame);
        r.readPixels(0, 0, kFrame, kFrame, reinterpret_cast<std::uint8_t*>(out.words.data()), kFrame * 4u,
                     PixelOrder::Bgra);
        for (int y = 0; y < kFrame; ++y) {
            for (int x = 0; x < kFrame; ++x) {
                const int tx = c.texX + x - 1, ty = c.texY + y - 1;
                const bool inQuad = x >= 1 && y >= 1 && x < 1 + c.width && y < 1 + c.height;
                const bool inked = inQuad && model[ty * kEdge + tx];
                EXPECT_EQ(out.at(x, y), inked ? kGlyph : 0xFF000000u | kBackground) << "pixel " << x << ", " << y;
            }
        }
    }
}
}  // namespace

namespace {

// Found by fuzzing: a polygon whose fan triangles reach far outside every
// side of the frame, with vertices lying exactly on a side after round-off,
// made the cut to the frame write past its vertex lists (AddressSanitizer
// caught it; a release build crashed). The cut now stays in its storage, and
// the polygon still draws only its own colour inside the frame.
TEST(SoftwareRenderer, APolygonCutByEverySideStaysInsideItsVertexLists) {
    Buffer b(64, 64, 64);
    SoftwareRenderer r;
    r.setTarget(b.target);
    r.beginFrame(64, 64, 0x000000);
    const float points[] = {-0.03125f,       -2.7729855e+29f, 30849.5f,       12689.568f, 12689.568f,
                            12689.568f,      -1.1006446e-14f, 2.544042e-29f,  1.5046505e-36f, 0.0f};
    r.fillPolygon(points, 5, 0x00FF00);
    int green = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = b.at(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF00FF00u) << "pixel (" << x << ", " << y << ") " << std::hex << p;
            green += p == 0xFF00FF00u;
        }
    }
    EXPECT_GT(green, 0);
}

}  // namespace
