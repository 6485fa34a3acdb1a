// Even-odd polygon fill: every pixel whose centre lies clearly inside the
// outline by the even-odd rule takes the colour, every pixel clearly outside
// keeps what was beneath; plus the whole-pixel scissor arithmetic and
// hostile coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/batches.h"
#include "render/polygon_geometry.h"
#include "support/frame_test.h"

namespace {

// Every pixel test of this file runs on both renderers.
using Polygon = glsurface::test::RendererTest;

using glsurface::FrameImage;
using glsurface::PolygonBounds;
using glsurface::PixelRect;
using glsurface::StreamWriter;
using glsurface::test::outputPath;
using glsurface::test::regionIs;
using glsurface::test::render;
using glsurface::test::rgbAt;
using glsurface::test::failureImagePath;
using glsurface::test::writePng;

using Points = std::vector<float>;

using namespace glsurface::test::colours;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kSize = 32;
constexpr double kPi = 3.14159265358979323846;

// Distance from (px, py) to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// +1 inside by the even-odd rule, -1 outside, 0 too close to an edge to say
// (the rasteriser's tie rules and sub-pixel precision decide there).
int classify(const Points& p, double px, double py) {
    const std::size_t n = p.size() / 2;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        if (segmentDistance(px, py, xi, yi, xj, yj) < 0.02) return 0;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? 1 : -1;
}

// Each layer is drawn over the ones before it; a pixel takes the colour of the
// last layer whose inside holds its centre. Pixels on any edge are skipped.
struct Layer {
    Points points;
    std::uint32_t colour;
};

::testing::AssertionResult matchesLayers(const FrameImage& image, const std::vector<Layer>& layers,
                                         std::uint32_t background) {
    int checked = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t expected = background;
            bool decided = true;
            for (const Layer& l : layers) {
                const int c = classify(l.points, x + 0.5, y + 0.5);
                if (c == 0) decided = false;
                if (c > 0) expected = l.colour;
            }
            if (!decided) continue;
            ++checked;
            const std::uint32_t got = rgbAt(image, x, y);
            if (got != expected) {
                const std::string path = failureImagePath("actual");
                writePng(path, image);
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): expected " << std::hex
                                                     << expected << ", got " << got << "; frame saved to " << path;
            }
        }
    }
    if (checked < image.width * image.height / 2)
        return ::testing::AssertionFailure() << "only " << checked << " pixels could be decided";
    return ::testing::AssertionSuccess();
}

FrameImage drawLayers(const std::vector<Layer>& layers) {
    StreamWriter w;
    for (const Layer& l : layers) w.polygon(std::int32_t(l.colour), l.points);
    return render(w, kSize, kSize);
}

// Points rotated so that point `first` comes first.
Points startingAt(const Points& p, std::size_t first) {
    Points out;
    const std::size_t n = p.size() / 2;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        out.push_back(p[2 * i]);
        out.push_back(p[2 * i + 1]);
    }
    return out;
}

// The five tips of a star around (16, 16), in star order (each tip joined to
// the next but one).
Points star() {
    Points p;
    for (int k = 0; k < 5; ++k) {
        const double a = -kPi / 2 + k * 4 * kPi / 5;
        p.push_back(float(16 + 15 * std::cos(a)));
        p.push_back(float(16 + 15 * std::sin(a)));
    }
    return p;
}

TEST_P(Polygon, FillsExactlyTheEvenOddInterior) {
    struct Case {
        const char* name;
        Points points;
    } cases[] = {
        {"triangle", {2, 2, 30, 4, 6, 29}},
        {"square", {4, 4, 28, 4, 28, 28, 4, 28}},
        {"clockwise and counter-clockwise alike", {4, 28, 28, 28, 28, 4, 4, 4}},
        {"concave arrow", {2, 2, 30, 16, 2, 30, 12, 16}},
        {"self-crossing bow tie", {2, 2, 30, 30, 30, 2, 2, 30}},
        {"star", star()},
        {"fractional points", {2.3f, 1.7f, 29.6f, 4.2f, 24.9f, 28.8f, 3.1f, 21.35f}},
        {"past every window edge", {-10, -8, 45, 5, 20, 50}},
        {"huge but finite", {-1e6f, -1e6f, 1e6f, -1e6f, 16.5f, 1e6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(matchesLayers(drawLayers({{c.points, kRed}}), {{c.points, kRed}}, kBlack));
    }
}

TEST_P(Polygon, LShapeFromEveryStartingCorner) {
    const Points l{3, 3, 13, 3, 13, 19, 29, 19, 29, 29, 3, 29};
    for (std::size_t first = 0; first < 6; ++first) {
        SCOPED_TRACE(::testing::Message() << "starting at corner " << first);
        const Points p = startingAt(l, first);
        const auto image = drawLayers({{p, kGreen}});
        EXPECT_TRUE(matchesLayers(image, {{p, kGreen}}, kBlack));
        // The notch of the L stays empty whichever corner comes first.
        EXPECT_TRUE(regionIs(image, 14, 0, 32, 18, kBlack));
        EXPECT_TRUE(regionIs(image, 4, 4, 12, 28, kGreen));
    }
}

TEST_P(Polygon, StarLeavesItsCentralPentagonEmpty) {
    const auto image = drawLayers({{star(), kBlue}});
    EXPECT_TRUE(regionIs(image, 13, 13, 19, 19, kBlack));
    EXPECT_EQ(rgbAt(image, 16, 3), kBlue);  // the top tip
}

TEST_P(Polygon, OverlappingPolygonsEachFillTheirOwnInterior) {
    // The second box is cleared before marking, so the first polygon's marks
    // do not flip the parity of the second.
    const std::vector<Layer> layers{{{2, 2, 22, 2, 22, 22, 2, 22}, kRed}, {{10, 10, 30, 12, 12, 30}, kGreen}};
    EXPECT_TRUE(matchesLayers(drawLayers(layers), layers, kBlack));
    const std::vector<Layer> same{{{4, 4, 28, 4, 28, 28, 4, 28}, kRed}, {{4, 4, 28, 4, 28, 28, 4, 28}, kGreen}};
    EXPECT_TRUE(matchesLayers(drawLayers(same), same, kBlack));
}

TEST_P(Polygon, DrawsNothingButStillFlushes) {
    // A pending rectangle is flushed before the polygon whatever its points;
    // these polygons then draw nothing over it or beside it.
    struct Case {
        const char* name;
        Points points;
        std::uint32_t drawCalls;  // the flush, plus the fan and the cover when filled
    } cases[] = {
        {"no points", {}, 1},
        {"one point", {5, 5}, 1},
        {"two points", {5, 5, 25, 25}, 1},
        {"three collinear points", {2, 2, 16, 16, 30, 30}, 3},
        {"collinear, doubling back", {2, 16, 30, 16, 10, 16}, 3},
        {"NaN x in the first point", {kNaN, 2, 30, 2, 16, 30}, 1},
        {"NaN y in the last point", {2, 2, 30, 2, 16, kNaN}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w;
        w.rectangle(0, 0, 8, 8, kBlue).polygon(std::int32_t(kRed), c.points);
        const auto image = render(w, kSize, kSize);
        EXPECT_TRUE(regionIs(image, 0, 0, 8, 8, kBlue));
        EXPECT_TRUE(glsurface::test::outsideIs(image, 0, 0, 8, 8, kBlack));
        EXPECT_EQ(image.stats.flushes, 1u);
        EXPECT_EQ(image.stats.drawCalls, c.drawCalls);
    }
}

TEST_P(Polygon, InfiniteCoordinatesAreSafeAndLeaveStateBehindClean) {
    // What an infinite outline covers is up to the rasteriser; it must not
    // crash, and what follows draws as usual.
    const Points cases[] = {
        {0, 0, kInf, 0, 0, 16},
        {-kInf, -kInf, kInf, -kInf, kInf, kInf},
        {0, 0, 3e9f, 0, 0, 3e9f},
        {0, 0, -3e38f, 5, 7, 3e38f},
    };
    for (const Points& p : cases) {
        StreamWriter w;
        w.polygon(std::int32_t(kRed), p).rectangle(0, 0, kSize, kSize, kGreen).polygon(std::int32_t(kBlue),
                                                                                      {4, 4, 12, 4, 12, 12, 4, 12});
        const auto image = render(w, kSize, kSize);
        EXPECT_TRUE(regionIs(image, 4, 4, 12, 12, kBlue)) << p[2] << "," << p[3];
        EXPECT_TRUE(glsurface::test::outsideIs(image, 4, 4, 12, 12, kGreen)) << p[2] << "," << p[3];
    }
}

TEST_P(Polygon, PutsStateBackForWhatFollows) {
    // After a polygon the scissor and stencil tests are off and every colour
    // channel is written: a rectangle over the whole frame and a line across
    // it draw everywhere.
    StreamWriter w;
    w.polygon(std::int32_t(kRed), {2, 2, 10, 2, 6, 10})
        .rectangle(0, 0, kSize, kSize, 0x123456)
        .polygon(std::int32_t(kRed), {20, 20, 30, 20, 25, 30})
        .line(0, 16, kSize, 16, 0xFFFFFF, 4.0f);
    const auto image = render(w, kSize, kSize);
    EXPECT_TRUE(regionIs(image, 0, 0, kSize, 14, 0x123456));
    EXPECT_TRUE(regionIs(image, 0, 15, kSize, 17, 0xFFFFFF));
    EXPECT_EQ(rgbAt(image, 25, 24), kRed);
    EXPECT_EQ(rgbAt(image, 10, 25), 0x123456u);
}

TEST(PolygonGeometry, BoundsAndWholePixelScissorBox) {
    struct Case {
        const char* name;
        std::int32_t height;
        PolygonBounds bounds;
        PixelRect box;        // rows from the top
        std::int32_t glRow;   // its lowest row counted from the bottom of a frame `height` rows high
    } cases[] = {
        // Columns left..right and rows top-1..bottom-1 (top down), inclusive.
        {"whole pixels", 100, {2, 3, 10, 12}, {2, 2, 9, 10}, 88},
        {"fractional", 100, {2.5f, 3.2f, 9.1f, 11.7f}, {2, 2, 9, 10}, 88},
        {"negative", 100, {-5.5f, -3.5f, -1.2f, -0.5f}, {-6, -5, 6, 5}, 100},
        {"single point", 32, {7, 7, 7, 7}, {7, 6, 1, 1}, 25},
        // Saturated: the bottom edge stays exact, the top gives way.
        {"beyond int32", 100, {-3e9f, -3e9f, 3e9f, 3e9f}, {INT32_MIN, 0, INT32_MAX, INT32_MAX}, 100 - INT32_MAX},
        {"infinities", 50, {-kInf, -kInf, kInf, kInf}, {INT32_MIN, 0, INT32_MAX, INT32_MAX}, 50 - INT32_MAX},
        {"all far below", 50, {1, 3e9f, 2, 4e9f}, {1, INT32_MAX - 1, 2, 1}, 50 - INT32_MAX},
    };
    for (const Case& c : cases) {
        const PixelRect got = glsurface::polygonPixelBox(c.bounds);
        EXPECT_EQ(got.left, c.box.left) << c.name;
        EXPECT_EQ(got.top, c.box.top) << c.name;
        EXPECT_EQ(got.width, c.box.width) << c.name;
        EXPECT_EQ(got.height, c.box.height) << c.name;
        EXPECT_EQ(std::int64_t{c.height} - got.bottom(), c.glRow) << c.name;
    }

    PolygonBounds b{};
    ASSERT_TRUE(glsurface::polygonBounds({5, 1, -2.5f, 7, 3, -4, 9, 2}, b));
    EXPECT_EQ(b.minX, -2.5f);
    EXPECT_EQ(b.minY, -4.0f);
    EXPECT_EQ(b.maxX, 9.0f);
    EXPECT_EQ(b.maxY, 7.0f);
    EXPECT_FALSE(glsurface::polygonBounds({1, 2, 3, 4}, b));
    EXPECT_FALSE(glsurface::polygonBounds({1, 2, 3, 4, 5, kNaN}, b));
    EXPECT_FALSE(glsurface::polygonBounds({kNaN, 2, 3, 4, 5, 6}, b));
}

GLSURFACE_ON_BOTH_RENDERERS(Polygon);

}  // namespace
