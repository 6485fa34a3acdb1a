#include "support/frame_test.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "png_file.h"

namespace glsurface::test {

namespace {

bool close(std::uint32_t a, std::uint32_t b, int tolerance) { return channelDistance(a, b) <= tolerance; }

::testing::AssertionResult regionCheck(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                       int tolerance, bool inside) {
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

}  // namespace

FrameImage render(const std::vector<std::uint8_t>& bytes, int width, int height, const OffscreenOptions& options) {
    FrameImage image;
    const bool ok = renderOffscreen(bytes.data(), std::int64_t(bytes.size()), width, height, options, image);
    EXPECT_TRUE(ok) << "no offscreen surface could be made";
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
                writePng(pa, actual);
                writePng(pe, expected);
                return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y
                                                     << "): expected " << hex6(e) << ", got " << hex6(a)
                                                     << "; images saved to " << pa << " and " << pe;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

bool writePng(const std::string& path, const FrameImage& image) {
    return writePngFile(path, image.width, image.height, image.rgba.data(), PngChannels::Rgb);
}

namespace {

// <build>/test-output/<suite>.<test>, folders created.
std::string testStem() {
    std::filesystem::path dir = GLSURFACE_TEST_OUTPUT_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string name = "frame";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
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
    failures = stem == lastTest ? failures + 1 : 1;
    lastTest = stem;
    return failures == 1 ? stem : stem + "-" + std::to_string(failures);
}

std::string failureImagePath(const std::string& suffix) { return failureStem() + "-" + suffix + ".png"; }

}  // namespace glsurface::test
