/*
 * Renders stream bytes offscreen with the renderer chosen by setCurrentRenderer, then checks the
 * RGBA frames. A check either compares a region, or everything outside it, against one colour, or
 * compares two frames pixel by pixel within a channel tolerance. On the first mismatch the frames
 * are written as PNGs under a path built from the running test's suite and name. Later failures
 * within the same test get numbered stems, so earlier images are not overwritten. The renderer
 * choice is one process-wide value that every later render uses until it is changed.
 */
#include "support/frame_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "png_file.h"

namespace glsurface::test {

namespace {

// The largest of the three channel differences must be within the tolerance; alpha is ignored.
bool close(std::uint32_t a, std::uint32_t b, int tolerance) { return channelDistance(a, b) <= tolerance; }

::testing::AssertionResult regionCheck(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                       int tolerance, bool inside) {
    // The box is half-open [x0, x1) x [y0, y1). The scan goes row by row and stops at the first
    // failing pixel, so only that pixel is reported and only one image is saved.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (in != inside) continue;
            const std::uint32_t got = rgbAt(image, x, y);
            if (!close(got, rgb, tolerance)) {
                const std::string path = failureImagePath("actual");
                writePng(path, image);
                return ::testing::AssertionFailure()
                       << "first differing pixel at (" << x << ", " << y << "): expected " << hex6(rgb) << ", got "
                       << hex6(got) << (inside ? " inside" : " outside") << " [" << x0 << ", " << y0 << ", " << x1
                       << ", " << y1 << "); frame saved to " << path;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A function-local static defaulting to OpenGl; a choice made in one test lasts into later tests
// until it is set again.
SurfaceKind& rendererInUse() {
    static SurfaceKind kind = SurfaceKind::OpenGl;
    return kind;
}

}  // namespace

SurfaceKind currentRenderer() { return rendererInUse(); }
void setCurrentRenderer(SurfaceKind kind) { rendererInUse() = kind; }

// Gives parameterised tests readable suffixes instead of index numbers.
std::string rendererName(const ::testing::TestParamInfo<SurfaceKind>& info) {
    return info.param == SurfaceKind::Software ? "Software" : "OpenGl";
}

FrameImage render(const std::vector<std::uint8_t>& bytes, int width, int height, const OffscreenOptions& options) {
    FrameImage image;
    OffscreenOptions withRenderer = options;
    // Whatever renderer the caller put in options is replaced by the current one.
    withRenderer.renderer = currentRenderer();
    const bool ok = renderOffscreen(bytes.data(), std::int64_t(bytes.size()), width, height, withRenderer, image);
    EXPECT_TRUE(ok) << "no offscreen surface could be made";
    // A failed render still returns a black frame of the requested size, so later checks report
    // pixels instead of reading an empty buffer.
    if (!ok) {
        image.width = width;
        image.height = height;
        image.rgba.assign(std::size_t(width) * height * 4, 0);
    }
    return image;
}

FrameImage render(const StreamWriter& writer, int width, int height, const OffscreenOptions& options) {
    return render(writer.bytes(), width, height, options);
}

::testing::AssertionResult regionIs(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                    int tolerance) {
    return regionCheck(image, x0, y0, x1, y1, rgb, tolerance, true);
}

::testing::AssertionResult outsideIs(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                     int tolerance) {
    return regionCheck(image, x0, y0, x1, y1, rgb, tolerance, false);
}

::testing::AssertionResult framesEqual(const FrameImage& actual, const FrameImage& expected, int tolerance) {
    // Frames of different sizes fail without saving any images.
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << "sizes differ: " << actual.width << "x" << actual.height << " vs "
                                             << expected.width << "x" << expected.height;
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::uint32_t a = rgbAt(actual, x, y), e = rgbAt(expected, x, y);
            if (!close(a, e, tolerance)) {
                const std::string stem = failureStem();
                const std::string pa = stem + "-actual.png", pe = stem + "-expected.png";
                const std::string pd = stem + "-difference.png";
                writePng(pa, actual);
                writePng(pe, expected);
                writePng(pd, differenceImage(actual, expected));
                return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y
                                                     << "): expected " << hex6(e) << ", got " << hex6(a)
                                                     << "; images saved to " << pa << ", " << pe << " and " << pd;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts pixels differing in any colour channel and records the largest single channel difference;
// frames of different sizes report every bit of the count set and 255.
FrameDifference frameDifference(const FrameImage& a, const FrameImage& b) {
    FrameDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.pixels = ~std::uint64_t{0};
        d.largest = 255;
        return d;
    }
    // The i + 3 bound ignores any trailing bytes short of a whole pixel.
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        if (worst != 0) ++d.pixels;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

FrameImage differenceImage(const FrameImage& a, const FrameImage& b) {
    FrameImage d;
    // Only the overlap of the two frames is compared.
    d.width = std::min(a.width, b.width);
    d.height = std::min(a.height, b.height);
    d.rgba.assign(std::size_t(d.width) * d.height * 4, 0);
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const std::uint8_t* pa = &a.rgba[(std::size_t(y) * a.width + x) * 4];
            const std::uint8_t* pb = &b.rgba[(std::size_t(y) * b.width + x) * 4];
            std::uint8_t* out = &d.rgba[(std::size_t(y) * d.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(pa[c]) - int(pb[c]));
                // Differences are scaled by 4 with a floor of 64, so even a step of 1 is visible:
                // 1 gives 64, 20 gives 80, and 64 or more saturates at 255.
                out[c] = static_cast<std::uint8_t>(diff == 0 ? 0 : std::min(255, std::max(64, diff * 4)));
            }
            out[3] = 255;
        }
    }
    return d;
}

std::string saveComparison(const std::string& suffix, const FrameImage& a, const std::string& nameA,
                           const FrameImage& b, const std::string& nameB) {
    writePng(outputPath(suffix + "-" + nameA), a);
    writePng(outputPath(suffix + "-" + nameB), b);
    const std::string path = outputPath(suffix + "-difference");
    writePng(path, differenceImage(a, b));
    return path;
}

bool writePng(const std::string& path, const FrameImage& image) {
    return writePngFile(path, image.width, image.height, image.rgba.data(), PngChannels::Rgb);
}

namespace {

// <build>/test-output/<suite>.<test>, folders created.
std::string testStem() {
    // Directory errors land in ec and are not reported; a failure shows up only when the PNG write
    // fails.
    std::filesystem::path dir = GLSURFACE_TEST_OUTPUT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string name = "frame";
    // Outside a running test, the stem is "frame".
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised test names contain '/', which would otherwise create subdirectories.
        for (char& c : name)
            if (c == '/') c = '_';
    }
    return (dir / name).string();
}

}  // namespace

std::string outputPath(const std::string& suffix) { return testStem() + "-" + suffix + ".png"; }

std::string failureStem() {
    // Failures of one test are numbered from the second on, so a test that
    // loops over cases keeps the images of every failing case.
    static std::string lastTest;
    static int failures = 0;
    const std::string stem = testStem();
    // In one test the stems run stem, stem-2, stem-3; a different test's stem resets the count to
    // 1.
    failures = stem == lastTest ? failures + 1 : 1;
    lastTest = stem;
    return failures == 1 ? stem : stem + "-" + std::to_string(failures);
}

std::string failureImagePath(const std::string& suffix) { return failureStem() + "-" + suffix + ".png"; }

}  // namespace glsurface::test
