// The software renderer against the OpenGL renderer (on Mesa's llvmpipe, the
// reference): the same streams through both, compared pixel by pixel. Exact
// wherever the rules are exact; where they are not (scaled glyphs on
// llvmpipe), the differing pixels and the largest channel difference are held
// to what was measured. The allowances are llvmpipe's alone (another
// software rasteriser, softpipe say, rounds differently everywhere): on any
// other OpenGL the test names the renderer and asks for the same pixels
// everywhere, so the comparison still runs and shows where they part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "table_frame.h"
#include "glsurface/stream_writer.hpp"
#include "platform/gl.h"
#include "platform/window.h"
#include "support/frame_test.h"

namespace {

using glsurface::FrameImage;
using glsurface::OffscreenOptions;
using glsurface::SurfaceKind;
using glsurface::StreamWriter;
using glsurface::test::FrameDifference;

FrameImage renderWith(SurfaceKind kind, const StreamWriter& w, int width, int height, bool powerOfTwoText,
                      std::int32_t background) {
    OffscreenOptions o;
    o.background = background;
    o.powerOfTwoText = powerOfTwoText;
    o.renderer = kind;
    FrameImage image;
    EXPECT_TRUE(glsurface::renderOffscreen(w.data(), static_cast<std::int64_t>(w.size()), width, height, o, image))
        << "no offscreen surface could be made";
    return image;
}

// The GL_RENDERER string of an OpenGL context as the library makes one.
std::string openGlRenderer() {
    glsurface::PlatformSurface* s = glsurface::platform::createSurfaceWindow(0, 4, 4, false);
    if (!s) return {};
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    glsurface::platform::releaseSurfaceObjects(s, nullptr, 0);
    return renderer;
}

bool isLlvmpipe(const std::string& renderer) { return renderer.find("llvmpipe") != std::string::npos; }

// Allowed differences, as measured on llvmpipe; zero means exact. Differing
// pixels are counted per 10,000 edge pixels of the OpenGL frame (pixels not
// equal to all eight neighbours): only glyph edges can differ, and a share of
// them holds for any font, where a count holds for the one it was measured on.
struct Allowed {
    std::uint64_t perTenThousandEdges = 0;
    int largest = 0;
};

// Pixels of the frame that differ from one of their eight neighbours (the
// outermost rows and columns are not counted).
std::uint64_t edgePixels(const FrameImage& image) {
    std::uint64_t n = 0;
    for (int y = 1; y + 1 < image.height; ++y) {
        for (int x = 1; x + 1 < image.width; ++x) {
            const std::uint32_t c = glsurface::test::rgbAt(image, x, y);
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx) flat = glsurface::test::rgbAt(image, x + dx, y + dy) == c;
            n += flat ? 0 : 1;
        }
    }
    return n;
}

void expectParity(const char* name, const StreamWriter& w, int width, int height, bool powerOfTwoText,
                  std::int32_t background, Allowed allowed) {
    SCOPED_TRACE(name);
    const FrameImage gl = renderWith(SurfaceKind::OpenGl, w, width, height, powerOfTwoText, background);
    const FrameImage soft = renderWith(SurfaceKind::Software, w, width, height, powerOfTwoText, background);
    const FrameDifference d = glsurface::test::frameDifference(soft, gl);
    const std::uint64_t edges = d.pixels == 0 ? 0 : edgePixels(gl);
    const std::uint64_t allowedPixels = edges * allowed.perTenThousandEdges / 10000;
    std::printf("[parity] %-28s %s %4dx%-4d differing pixels %llu (allowed %llu of %llu edge pixels), largest "
                "channel difference %d\n",
                name, powerOfTwoText ? "pot " : "    ", width, height, static_cast<unsigned long long>(d.pixels),
                static_cast<unsigned long long>(allowedPixels), static_cast<unsigned long long>(edges), d.largest);
    if (d.pixels > allowedPixels || d.largest > allowed.largest) {
        const std::string path = glsurface::test::saveComparison(name, soft, "software", gl, "opengl");
        ADD_FAILURE() << name << ": " << d.pixels << " pixels differ (allowed " << allowedPixels
                      << "), largest channel difference " << d.largest << " (allowed " << allowed.largest
                      << "); difference image " << path;
    }
}

// ---- streams ---------------------------------------------------------------------

StreamWriter tableFrame(int width, int height) {
    StreamWriter w;
    glsurface::examples::buildTableFrame(w, width, height, 7);
    return w;
}

// Fill-only and bordered rectangles at whole, half and other fractional
// positions, with negative sizes, partly and wholly off the frame.
StreamWriter rectangles(int width, int height) {
    StreamWriter w;
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.3f, 0.999f, 0.001f};
    int i = 0;
    for (float fx : fractions) {
        for (float fy : fractions) {
            const float x = 4.0f + 13.0f * (i % 9) + fx, y = 4.0f + 11.0f * (i / 9) + fy;
            const float sw = (i % 3 == 0 ? -1.0f : 1.0f) * (5.0f + fx), sh = (i % 4 == 1 ? -1.0f : 1.0f) * (6.5f - fy);
            w.rectangle(x, y, sw, sh, 0x102030 + i * 0x030507);
            ++i;
        }
    }
    w.rectangle(-7.5f, -3.25f, 20.0f, 10.0f, 0xAA0000);
    w.rectangle(float(width) - 6.5f, float(height) - 4.75f, 20.0f, 10.0f, 0x00AA00);
    w.rectangle(float(width) + 5.0f, 3.0f, 10.0f, 10.0f, 0x0000AA);
    w.rectangle(-1e9f, 60.0f, 2e9f, 1.5f, 0x777700);
    // Bordered: widths 1 to 4 and fractional, at whole and fractional places.
    const float widths[] = {1.0f, 2.0f, 3.0f, 4.0f, 1.5f, 2.5f, 0.5f};
    int j = 0;
    for (float bw : widths) {
        for (float f : {0.0f, 0.5f, 0.3f}) {
            const float x = 8.0f + 20.0f * j + f, y = 90.0f + 9.0f * (j % 5) + f;
            w.rectangle(x, y, 14.0f + f, 17.0f - f, (j % 2) ? 0xE0E0E0 : -1, 0x203040 + 0x101010 * (j % 7), bw);
            ++j;
        }
    }
    w.rectangle(-3.5f, 150.0f, 30.0f, 12.0f, 0xC0C0C0, 0x800000, 1.0f);
    w.rectangle(float(width) - 10.0f, 150.0f, -12.0f, -9.0f, 0xC0C0C0, 0x008000, 2.0f);
    return w;
}

// Grid lines (whole and half positions, widths 1 to 4), diagonal lines of
// every octant, lines with ends off the frame.
StreamWriter lines(int width, int height) {
    StreamWriter w;
    const float widths[] = {1.0f, 2.0f, 3.0f, 4.0f, 1.5f};
    int i = 0;
    for (float lw : widths) {
        for (float f : {0.0f, 0.5f, 0.25f}) {
            const float x = 6.0f + 9.0f * i + f;
            w.line(x, 4.0f + f, x, 80.0f + f, 0x000080 + 0x0A0000 * i, lw);
            const float y = 6.0f + 7.0f * i + f;
            w.line(150.0f + f, y, 300.0f + f, y, 0x800000 + 0x000A00 * i, lw);
            ++i;
        }
    }
    w.line(0, 120.5f, float(width), 120.5f, 0x008080, 1.0f);
    w.line(-50.0f, 130.5f, float(width) + 50.0f, 130.5f, 0x008080, 1.0f);
    w.line(10.5f, -20.0f, 10.5f, float(height) + 20.0f, 0x808000, 1.0f);
    return w;
}

// Short lines in both directions along each axis and on diagonals, with ends
// at every quarter-pixel combination: the end rules of the rasteriser.
StreamWriter lineEnds(int, int) {
    StreamWriter w;
    const float q[] = {0.0f, 0.25f, 0.5f, 0.75f};
    int i = 0;
    for (float fx : q) {
        for (float fy : q) {
            for (int dir = 0; dir < 8; ++dir) {
                const float x = 6.0f + 12.0f * float(i % 20) + fx, y = 6.0f + 12.0f * float(i / 20) + fy;
                const float dx[] = {5.0f, -5.0f, 0.0f, 0.0f, 4.0f, -4.0f, 4.0f, -4.0f};
                const float dy[] = {0.0f, 0.0f, 5.0f, -5.0f, 4.0f, 4.0f, -3.0f, -3.0f};
                w.line(x, y, x + dx[dir] + fy, y + dy[dir] + fx, 0x101010 * (1 + dir), float(1 + i % 2));
                ++i;
            }
        }
    }
    return w;
}

// Widths the rasteriser rounds, refuses (zero and below keep the width in
// force) or caps, on lines and borders.
StreamWriter lineWidths(int width, int) {
    StreamWriter w;
    const float nan = std::nanf("");
    const float widths[] = {0.4f, 1.49f, 1.5f, 2.5f, 3.5f, 0.0f, -2.0f, nan, 7.0f, 300.0f, 1e9f, INFINITY};
    int i = 0;
    for (float lw : widths) {
        w.line(10.0f, 20.0f + 30.0f * i, float(width) - 10.0f, 20.0f + 30.0f * i + 3.0f, 0x102030 * (1 + i % 5), lw);
        w.rectangle(40.0f + 15.0f * i, 5.0f, 10.0f, 200.0f, -1, 0x800000 + 0x000A0A * i, lw);
        ++i;
    }
    return w;
}

StreamWriter diagonalLines(int, int) {
    StreamWriter w;
    const float cx = 100.0f, cy = 100.0f;
    for (int k = 0; k < 24; ++k) {
        const float a = 6.2831853f * float(k) / 24.0f + 0.05f;
        const float lw = 1.0f + float(k % 3);
        w.line(cx + 10.0f * std::cos(a), cy + 10.0f * std::sin(a), cx + 80.0f * std::cos(a) + 0.3f,
               cy + 80.0f * std::sin(a) + 0.7f, 0x204060 + 0x0A0000 * k, lw);
    }
    w.line(-30.0f, -10.0f, 90.0f, 230.0f, 0x990099, 2.0f);
    return w;
}

StreamWriter polygons(int width, int height) {
    StreamWriter w;
    std::vector<float> star;
    for (int k = 0; k < 5; ++k) {
        const float a = 6.2831853f * float(2 * k) / 5.0f;
        star.push_back(60.0f + 45.0f * std::sin(a));
        star.push_back(60.0f - 45.0f * std::cos(a));
    }
    w.polygon(0x3060A0, star);
    w.polygon(0xA03060, {120.25f, 10.5f, 190.75f, 10.5f, 190.75f, 40.5f, 150.5f, 40.5f, 150.5f, 90.3f, 120.25f, 90.3f});
    w.polygon(0x60A030, {-20.0f, 100.0f, 70.0f, 120.0f, 30.0f, 190.0f});
    w.polygon(0x206020, {float(width) - 30.0f, float(height) - 40.0f, float(width) + 40.0f, float(height) - 10.0f,
                         float(width) - 10.0f, float(height) + 30.0f});
    w.polygon(0x707070, {100.0f, 100.0f, 180.0f, 100.0f, 100.0f, 180.0f, 180.0f, 180.0f});  // bow tie
    w.polygon(0x123456, {200.5f, 120.5f, 200.5f, 120.5f, 240.5f, 160.5f});                    // degenerate
    w.polygon(0x654321, {210.0f, 10.0f, 260.0f, 30.0f, 230.0f, 12.0f, 255.0f, 70.0f, 205.0f, 60.0f});
    return w;
}

// Box texts at fractional places (batched with fills) and clipped texts
// whose clip rectangles are fractional, negative and partly off the frame.
StreamWriter texts(int width, int) {
    StreamWriter w;
    w.rectangle(0, 0, float(width), 30, 0xF0F4F8);
    w.textBox(3.3f, 2.6f, 120.0f, 24.0f, 0x202020, 13.0f, 0, "Fractional box 0.3");
    w.textBox(130.5f, 2.5f, 60.0f, 24.0f, 0x800000, 13.0f, 1, "Bold and shortened");
    w.textBox(200.0f, 0.0f, 100.0f, 30.0f, 0x004080, 19.5f, 2, "Centred");
    w.textBox(-20.0f, 32.0f, 90.0f, 24.0f, 0x000000, 11.0f, 0, "Off the left edge");
    w.textBox(float(width) - 40.0f, 32.0f, 90.0f, 24.0f, 0x000000, 11.0f, 0, "Off the right edge");
    w.rectangle(0, 60, float(width), 90, 0x203040);
    w.clippedText(10.5f, 62.25f, 80.75f, 20.5f, 4.0f, 0xFFFFFF, 14.0f, 0, "Clipped white on dark, wide");
    w.clippedText(-5.0f, 85.0f, 60.0f, 22.0f, -12.5f, 0xFFE000, 14.0f, 1, "Clip off the left");
    w.clippedText(120.0f, 84.0f, 0.5f, 22.0f, 120.0f, 0xFFFFFF, 14.0f, 0, "Clip narrower than a pixel");
    w.clippedText(150.0f, 108.0f, 200.0f, 40.0f, 152.0f, 0x80FF80, 26.0f, 0, "Big clipped");
    w.clippedText(float(width) - 50.0f, 120.0f, 100.0f, 60.0f, float(width) - 45.0f, 0xFFFFFF, 13.0f, 0, "Past the edge");
    w.textBox(5.0f, 150.0f, 300.0f, 40.0f, 0x102030, 31.0f, 0, "Large Qgjy 0123");
    w.textBox(5.0f, 190.0f, 300.0f, 20.0f, 0x102030, 7.0f, 0, "Tiny text at seven pixels");
    return w;
}

// Glyph quads over glyph quads in one batch (where the two blending passes
// must each run over the whole batch), and scissor boxes the GL path refuses
// (a negative clip size leaves the box before it in force, here a polygon's).
StreamWriter overlapsAndScissors(int width, int) {
    StreamWriter w;
    w.rectangle(0, 0, float(width), 60, 0xE8F0E0);
    for (int i = 0; i < 4; ++i)
        w.textBox(4.0f + float(i), 2.0f + float(i), 200.0f, 30.0f, 0x400000 * (i + 1) + 0x20, 22.0f, i & 1,
                  "AVAWffiTy overlapping");
    w.textBox(4.0f, 30.0f, 300.0f, 30.0f, 0x102040, 24.0f, 1, "LT'VAWAY.rT,jj");
    w.polygon(0x335577, {20.0f, 70.0f, 120.0f, 75.0f, 60.0f, 130.0f});
    w.clippedText(10.0f, 80.0f, -30.0f, 40.0f, 10.0f, 0xFF8000, 18.0f, 0, "Negative width keeps the box");
    w.clippedText(10.0f, 100.0f, 200.0f, -5.0f, 10.0f, 0x0080FF, 18.0f, 1, "Negative height too");
    w.clippedText(150.0f, 70.0f, 100.0f, 30.0f, 140.0f, 0x008000, 18.0f, 0, "Own box");
    w.clippedText(-1e9f, 100.0f, 2e9f, 30.0f, 150.0f, 0x800080, 18.0f, 0, "Huge box");
    w.clippedText(150.0f, 140.0f, -1.0f, -1.0f, 150.0f, 0x000000, 18.0f, 0, "Both negative");
    return w;
}

// Everything at once, in an order that interleaves flushes, on a frame that is
// not a power of two wide.
StreamWriter mixed(int width, int height) {
    StreamWriter w = rectangles(width, height);
    const StreamWriter t = texts(width, height);
    const StreamWriter p = polygons(width, height);
    const StreamWriter l = lines(width, height);
    std::vector<std::uint8_t> all = w.bytes();
    all.insert(all.end(), t.bytes().begin(), t.bytes().end());
    all.insert(all.end(), p.bytes().begin(), p.bytes().end());
    all.insert(all.end(), l.bytes().begin(), l.bytes().end());
    StreamWriter out;
    for (std::uint8_t b : all) out.raw(b);
    return out;
}

// Only glyphs drawn scaled (power-of-two text, and font sizes between whole
// raster sizes) may differ on llvmpipe: the software renderer filters in
// float as llvmpipe's sampler does, but not to the last rounding of every
// coordinate. Measured on llvmpipe, per platform (the glyphs differ), with
// two font families on Linux: a share of the edge pixels, never more than one
// level. Everything else is exact on both.
#if defined(_WIN32)
// The Windows build under Wine: WGL on llvmpipe, GDI glyphs (measured per
// 10,000 edge pixels: 42, 0.8, 55, 89, 2.5).
constexpr Allowed kScaledTable{73, 1};      // 1920x1080 table, power-of-two text
constexpr Allowed kTexts{1, 1};             // one centred text at size 19.5
constexpr Allowed kScaledTexts{55, 1};      // every text scaled
constexpr Allowed kScaledOverlaps{106, 1};  // the overlapping texts scaled
constexpr Allowed kMixed{3, 1};             // the same 19.5 text
#else
// Linux: EGL on llvmpipe, FreeType glyphs; measured with DejaVu Sans and
// Noto Sans as the face of "Segoe UI" (per 10,000 edge pixels: 131 and 100,
// 2.1 and 1.4, 95 and 113, 234 and 249, 2.1 and 0.7).
constexpr Allowed kScaledTable{200, 1};
constexpr Allowed kTexts{3, 1};
constexpr Allowed kScaledTexts{130, 1};
constexpr Allowed kScaledOverlaps{270, 1};
constexpr Allowed kMixed{3, 1};
#endif

struct Case {
    const char* name;
    StreamWriter (*stream)(int, int);
    int width, height;
    bool powerOfTwoText;
    Allowed allowed;
};

TEST(RendererParity, SameFramesOnBothRenderers) {
    const std::string renderer = openGlRenderer();
    ASSERT_FALSE(renderer.empty()) << "no OpenGL context on this machine";
    const bool llvmpipe = isLlvmpipe(renderer);
    std::printf("[parity] OpenGL renderer: %s (%s)\n", renderer.c_str(),
                llvmpipe ? "llvmpipe: measured allowances for scaled glyphs"
                         : "not llvmpipe, whose rules the software renderer follows: every frame must be exact; "
                           "GALLIUM_DRIVER=llvmpipe picks llvmpipe where Mesa is the driver");
    const Case cases[] = {
        {"table", tableFrame, 1920, 1080, false, {}},
        {"table-pot", tableFrame, 1920, 1080, true, kScaledTable},
        {"table-small", tableFrame, 333, 177, false, {}},
        {"rectangles", rectangles, 256, 256, false, {}},
        {"rectangles-odd", rectangles, 301, 203, false, {}},
        {"lines", lines, 512, 256, false, {}},
        {"lines-odd", lines, 333, 211, false, {}},
        {"line-ends", lineEnds, 256, 128, false, {}},
        {"line-ends-odd", lineEnds, 251, 121, false, {}},
        {"line-widths", lineWidths, 512, 400, false, {}},
        {"diagonal-lines", diagonalLines, 256, 256, false, {}},
        {"polygons", polygons, 300, 256, false, {}},
        {"polygons-odd", polygons, 299, 201, false, {}},
        {"texts", texts, 360, 220, false, kTexts},
        {"texts-pot", texts, 360, 220, true, kScaledTexts},
        {"overlaps-scissors", overlapsAndScissors, 320, 180, false, {}},
        {"overlaps-scissors-pot", overlapsAndScissors, 320, 180, true, kScaledOverlaps},
        {"mixed", mixed, 401, 257, false, kMixed},
    };
    for (const Case& c : cases) {
        expectParity(c.name, c.stream(c.width, c.height), c.width, c.height, c.powerOfTwoText, 0xFFFFFF,
                     llvmpipe ? c.allowed : Allowed{});
    }
}

}  // namespace
