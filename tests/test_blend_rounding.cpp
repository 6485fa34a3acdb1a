// The two roundings of glyph blending (render/software/pixel_format.h)
// against bytes measured on the OpenGL path: a grid of destination, coverage
// and colour bytes drawn with the OpenGL renderer on Mesa's llvmpipe and read
// back. The grid is drawn again through both renderers: the software
// renderer must give these bytes everywhere, the OpenGL renderer wherever it
// is llvmpipe (elsewhere its differences are printed, not asserted). With
// GLSURFACE_PRINT_BLEND_TABLE set, the OpenGL case prints the bytes it drew
// in the order of the tables below, which is how they were made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "render/batches.h"
#include "render/software/glyph_blend_wide.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"
#include "support/text_surface.h"

namespace {

// The bytes of the grid's rows and columns.
constexpr int kValues[16] = {0, 1, 2, 3, 7, 31, 64, 100, 127, 128, 129, 160, 200, 253, 254, 255};

// First pass alone (colour 0): row: destination, column: coverage.
// Measured: destination * (255 - coverage) / 255 as the blender rounds it.
constexpr std::uint8_t kFirstPass[16][16] = {
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  1,   1,   1,   1,   1,   1,   1,   1,   1,   0,   0,   0,   0,   0,   0,   0},
    {  2,   2,   2,   2,   2,   2,   1,   1,   1,   1,   1,   1,   0,   0,   0,   0},
    {  3,   3,   3,   3,   3,   3,   2,   2,   2,   1,   1,   1,   1,   0,   0,   0},
    {  7,   7,   7,   7,   7,   6,   5,   4,   4,   3,   3,   3,   2,   0,   0,   0},
    { 31,  31,  31,  31,  30,  27,  23,  19,  16,  15,  15,  12,   7,   0,   0,   0},
    { 64,  64,  63,  63,  62,  56,  48,  39,  32,  32,  32,  24,  14,   1,   0,   0},
    {100, 100,  99,  99,  97,  88,  75,  61,  50,  50,  49,  37,  22,   1,   0,   0},
    {127, 127, 126, 126, 124, 112,  95,  77,  64,  63,  63,  47,  27,   1,   0,   0},
    {128, 127, 127, 126, 124, 112,  96,  78,  64,  64,  63,  48,  28,   1,   1,   0},
    {129, 128, 128, 127, 125, 113,  97,  78,  65,  64,  64,  48,  28,   1,   1,   0},
    {160, 159, 159, 158, 156, 141, 120,  97,  80,  80,  79,  60,  35,   1,   1,   0},
    {200, 199, 198, 198, 195, 176, 150, 122, 100, 100,  99,  75,  43,   2,   1,   0},
    {253, 252, 251, 250, 246, 222, 189, 154, 127, 126, 125,  94,  55,   2,   1,   0},
    {254, 253, 252, 251, 247, 223, 190, 154, 127, 127, 126,  95,  55,   2,   1,   0},
    {255, 254, 253, 252, 248, 224, 191, 155, 128, 127, 126,  95,  55,   2,   1,   0},
};

// Second pass alone (destination 0): row: coverage, column: colour.
// Measured: coverage * colour / 255 to the nearest byte.
constexpr std::uint8_t kSecondPass[16][16] = {
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   1,   1,   1},
    {  0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2},
    {  0,   0,   0,   0,   0,   0,   1,   1,   1,   2,   2,   2,   2,   3,   3,   3},
    {  0,   0,   0,   0,   0,   1,   2,   3,   3,   4,   4,   4,   5,   7,   7,   7},
    {  0,   0,   0,   0,   1,   4,   8,  12,  15,  16,  16,  19,  24,  31,  31,  31},
    {  0,   0,   1,   1,   2,   8,  16,  25,  32,  32,  32,  40,  50,  63,  64,  64},
    {  0,   0,   1,   1,   3,  12,  25,  39,  50,  50,  51,  63,  78,  99, 100, 100},
    {  0,   0,   1,   1,   3,  15,  32,  50,  63,  64,  64,  80, 100, 126, 127, 127},
    {  0,   1,   1,   2,   4,  16,  32,  50,  64,  64,  65,  80, 100, 127, 127, 128},
    {  0,   1,   1,   2,   4,  16,  32,  51,  64,  65,  65,  81, 101, 128, 128, 129},
    {  0,   1,   1,   2,   4,  19,  40,  63,  80,  80,  81, 100, 125, 159, 159, 160},
    {  0,   1,   2,   2,   5,  24,  50,  78, 100, 100, 101, 125, 157, 198, 199, 200},
    {  0,   1,   2,   3,   7,  31,  63,  99, 126, 127, 128, 159, 198, 251, 252, 253},
    {  0,   1,   2,   3,   7,  31,  64, 100, 127, 127, 128, 159, 199, 252, 253, 254},
    {  0,   1,   2,   3,   7,  31,  64, 100, 127, 128, 129, 160, 200, 253, 254, 255},
};

// Both passes: destination kBothDst[i], colour kBothColour[j], coverage kValues[k].
constexpr int kBothDst[2] = {152, 255};
constexpr int kBothColour[2] = {44, 255};
constexpr std::uint8_t kBothPasses[2][2][16] = {
    {
        {152, 151, 151, 151, 149, 139, 125, 109,  98,  98,  97,  85,  68,  45,  45,  44},
        {152, 152, 153, 153, 155, 165, 178, 192, 203, 204, 204, 217, 233, 254, 255, 255},
    },
    {
        {255, 254, 253, 253, 249, 229, 202, 172, 150, 149, 148, 123,  90,  46,  45,  44},
        {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    },
};

// First pass alone where the blender's rounding is not the nearest byte:
// every such pair of bytes, destination and coverage, then the measured byte.
struct Measured {
    int dst, coverage, value;
};
constexpr Measured kBlenderNotNearest[24] = {
    {152, 26, 136},
    {169, 43, 140},
    {173, 14, 163},
    {188, 59, 144},
    {191, 2, 189},
    {194, 23, 176},
    {196, 67, 144},
    {197, 11, 188},
    {208, 19, 192},
    {212, 86, 140},
    {214, 28, 190},
    {223, 4, 219},
    {226, 22, 206},
    {227, 41, 190},
    {229, 103, 136},
    {232, 61, 176},
    {233, 29, 206},
    {236, 47, 192},
    {239, 8, 231},
    {241, 82, 163},
    {244, 58, 188},
    {247, 16, 231},
    {251, 32, 219},
    {253, 64, 189},
};

// One channel of one pixel of the grid.
struct Case {
    int dst, coverage, colour;
};

std::vector<Case> gridCases() {
    std::vector<Case> cases;
    for (int d : kValues)
        for (int t : kValues) cases.push_back({d, t, 0});
    for (int t : kValues)
        for (int c : kValues) cases.push_back({0, t, c});
    for (int d : kBothDst)
        for (int c : kBothColour)
            for (int t : kValues) cases.push_back({d, t, c});
    for (const Measured& m : kBlenderNotNearest) cases.push_back({m.dst, m.coverage, 0});
    return cases;
}

std::vector<std::uint8_t> expectedBytes() {
    std::vector<std::uint8_t> out;
    for (const auto& row : kFirstPass) out.insert(out.end(), row, row + 16);
    for (const auto& row : kSecondPass) out.insert(out.end(), row, row + 16);
    for (const auto& dst : kBothPasses)
        for (const auto& row : dst) out.insert(out.end(), row, row + 16);
    for (const Measured& m : kBlenderNotNearest) out.push_back(static_cast<std::uint8_t>(m.value));
    return out;
}

constexpr std::int32_t kWidth = 64;  // pixels per row, texels per atlas row
constexpr std::int32_t kHeight = 4;  // room for 256 pixels of three channels: the 600 cases take 200
constexpr std::int32_t kGridAtlasEdge = 64;

// Draws the grid through the render seam into a frame of kWidth by kHeight
// whose atlas is `atlasEdge` texels: pixel i holds cases 3i to 3i + 2 (red,
// green, blue), its destination as a solid quad, then a glyph quad at raster
// size over texel i with the cases' coverage and colour. Returns each case's
// byte read back.
std::vector<std::uint8_t> drawGrid(glsurface::Renderer& renderer, std::int32_t atlasEdge) {
    const std::vector<Case> cases = gridCases();
    const std::size_t pixels = cases.size() / 3;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(kWidth * kHeight) * 3, 0);
    glsurface::QuadBatch quads;
    glsurface::GlyphBatch glyphs;
    const float e = static_cast<float>(atlasEdge);
    for (std::size_t i = 0; i < pixels; ++i) {
        const float x = static_cast<float>(i % kWidth), y = static_cast<float>(i / kWidth);
        float dst[3], colour[3];
        for (int ch = 0; ch < 3; ++ch) {
            const Case& c = cases[3 * i + static_cast<std::size_t>(ch)];
            dst[ch] = static_cast<float>(c.dst) / 255.0f;
            colour[ch] = static_cast<float>(c.colour) / 255.0f;
            texels[3 * i + static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(c.coverage);
        }
        quads.positions.append({x, y, x + 1, y, x + 1, y + 1, x, y + 1});
        glyphs.positions.append({x, y, x + 1, y, x + 1, y + 1, x, y + 1});
        glyphs.texcoords.append({x / e, y / e, (x + 1) / e, y / e, (x + 1) / e, (y + 1) / e, x / e, (y + 1) / e});
        for (int v = 0; v < 4; ++v) {
            quads.colours.append(dst, 3);
            glyphs.colours.append(colour, 3);
        }
    }
    renderer.uploadGlyph(0, 0, kWidth, kHeight, texels.data());
    renderer.drawBatches(quads, glyphs);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * kHeight) * 4, 0);
    renderer.readPixels(0, 0, kWidth, kHeight, rgba.data(), static_cast<std::size_t>(kWidth) * 4,
                        glsurface::PixelOrder::Rgba);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t ch = 0; ch < 3; ++ch) out.push_back(rgba[4 * i + ch]);
    return out;
}

// Each case whose byte is not the measured one, as "dst coverage colour: got, measured".
std::string differences(const std::vector<std::uint8_t>& got) {
    const std::vector<Case> cases = gridCases();
    const std::vector<std::uint8_t> want = expectedBytes();
    std::string out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (got[i] == want[i]) continue;
        char b[96];
        std::snprintf(b, sizeof b, "  dst %d coverage %d colour %d: %d, measured %d\n", cases[i].dst,
                      cases[i].coverage, cases[i].colour, got[i], want[i]);
        out += b;
    }
    return out;
}

TEST(BlendRounding, TheNamedRoundingsGiveTheMeasuredBytes) {
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            const std::uint32_t d = kValues[r], t = kValues[c];
            EXPECT_EQ(glsurface::blenderProduct(d, 255u - t), kFirstPass[r][c]) << "dst " << d << " coverage " << t;
            EXPECT_EQ(glsurface::nearestProduct(static_cast<std::uint32_t>(kValues[r]),
                                                static_cast<std::uint32_t>(kValues[c])),
                      kSecondPass[r][c])
                << "coverage " << kValues[r] << " colour " << kValues[c];
        }
    }    for (const Measured& m : kBlenderNotNearest) {
        const std::uint32_t d = static_cast<std::uint32_t>(m.dst), t = static_cast<std::uint32_t>(m.coverage);
        EXPECT_EQ(glsurface::blenderProduct(d, 255u - t), static_cast<std::uint32_t>(m.value))
            << "dst " << d << " coverage " << t;
        EXPECT_NE(glsurface::nearestProduct(d, 255u - t), static_cast<std::uint32_t>(m.value))
            << "the nearest byte, where the blender differs: dst " << d << " coverage " << t;
    }
}

// nearestProduct computes (a * b + 127) / 255 without a division: the same
// for every pair of bytes.
TEST(BlendRounding, NearestProductIsTheRoundedQuotientForEveryPairOfBytes) {
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(glsurface::nearestProduct(a, b), (a * b + 127) / 255) << a << " * " << b;
}

// With the wide rows where the processor has them, and with the portable
// rows forced.
TEST(BlendRounding, TheSoftwareRendererDrawsTheMeasuredBytes) {
    for (bool wide : {true, false}) {
        glsurface::allowWideGlyphBlends(wide);
        glsurface::SoftwareRenderer r;
        r.beginFrame(kWidth, kHeight, 0);
        r.createAtlas(kGridAtlasEdge);
        const std::string wrong = differences(drawGrid(r, kGridAtlasEdge));
        EXPECT_TRUE(wrong.empty()) << (wide ? "wide rows" : "portable rows") << ":\n" << wrong;
    }
    glsurface::allowWideGlyphBlends(true);
}

// The wide rows give the portable rows' bytes for every pass, for rows of
// every length up to two groups of eight and more (the tails are masked), on random
// pixels, coverage and colours; nothing past a row changes.
TEST(BlendRounding, WideRowsGiveThePortableBytes) {
    glsurface::allowWideGlyphBlends(true);
    if (!glsurface::wideGlyphBlends()) GTEST_SKIP() << "this processor has no wide rows";
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    constexpr std::int32_t kRows = 3, kStride = 20;  // rows of 0 to 20 pixels
    for (int round = 0; round < 200; ++round) {
        const std::int32_t width = round % (kStride + 1);
        std::vector<std::uint32_t> texels(kRows * kStride), pixels(kRows * kStride);
        for (std::uint32_t& t : texels) t = (next() % 3 == 0) ? 0u : (next() & 0xFFFFFFu);
        for (std::uint32_t& p : pixels) p = 0xFF000000u | (next() & 0xFFFFFFu);
        const glsurface::GlyphColour c{next() & 0xFFu, next() & 0xFFu, next() & 0xFFu};
        const glsurface::SecondPassColour colour(c);
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<std::uint32_t> wide = pixels, portable = pixels;
            glsurface::blendGlyphRowsWide({wide.data(), kStride, texels.data(), kStride, width, kRows}, pass, colour);
            glsurface::blendGlyphRowsPortable({portable.data(), kStride, texels.data(), kStride, width, kRows}, pass,
                                              colour);
            ASSERT_EQ(wide, portable) << "width " << width << ", pass " << pass;
            for (std::int32_t y = 0; y < kRows; ++y)
                for (std::int32_t x = width; x < kStride; ++x)
                    ASSERT_EQ(wide[y * kStride + x], pixels[y * kStride + x]) << "past the row: " << x << "," << y;
        }
    }
}

// The second pass of the wide rows for every coverage byte and colour byte,
// on a black pixel (the product alone) and on a grey one (with the
// saturating add), against the portable rows.
TEST(BlendRounding, WideSecondPassGivesThePortableBytesForEveryPair) {
    glsurface::allowWideGlyphBlends(true);
    if (!glsurface::wideGlyphBlends()) GTEST_SKIP() << "this processor has no wide rows";
    std::vector<std::uint32_t> texels(256);
    for (std::uint32_t t = 0; t < 256; ++t) texels[t] = t << 16 | (255 - t) << 8 | t;
    for (std::uint32_t c = 0; c < 256; ++c) {
        const glsurface::SecondPassColour colour(glsurface::GlyphColour{c, 255 - c, c ^ 0x5A});
        for (std::uint32_t background : {0xFF000000u, 0xFF808080u}) {
            std::vector<std::uint32_t> wide(256, background), portable(256, background);
            glsurface::blendGlyphRowsWide({wide.data(), 256, texels.data(), 256, 256, 1}, 1, colour);
            glsurface::blendGlyphRowsPortable({portable.data(), 256, texels.data(), 256, 256, 1}, 1, colour);
            ASSERT_EQ(wide, portable) << "colour byte " << c << ", background " << std::hex << background;
        }
    }
}

// Where the table came from: the OpenGL renderer on llvmpipe draws it again.
TEST(BlendRounding, TheOpenGlRendererOnLlvmpipeDrawsTheMeasuredBytes) {
    glsurface::test::TextSurface s(kWidth, kHeight);
    GLSURFACE_REQUIRE_SURFACE(s);
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    if (!s.surface.atlas.created) {
        s.surface.renderer->createAtlas(s.surface.atlas.edge);
        s.surface.atlas.created = true;
    }
    const std::vector<std::uint8_t> got = drawGrid(*s.surface.renderer, s.surface.atlas.edge);
    const std::string wrong = differences(got);
    if (std::getenv("GLSURFACE_PRINT_BLEND_TABLE")) {
        for (std::size_t i = 0; i < got.size(); ++i) std::printf("%d%s", got[i], (i + 1) % 16 ? ", " : ",\n");
        std::printf("\n");
    }
    if (renderer.find("llvmpipe") == std::string::npos) {
        std::printf("OpenGL here is %s, not llvmpipe: its bytes are not held to the table\n%s", renderer.c_str(),
                    wrong.c_str());
        return;
    }
    EXPECT_TRUE(wrong.empty()) << renderer << ":\n" << wrong;
}

}  // namespace
