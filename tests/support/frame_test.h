// Shared helpers of the pixel tests: render a stream offscreen, compare
// regions or whole frames, and on failure name the first wrong pixel and save
// the actual (and expected) image under the build's test-output folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "glsurface/stream_writer.hpp"
#include "platform/window.h"
#include "support/colours.h"

namespace glsurface::test {

// The renderer render() draws with. Pixel tests run once per renderer: their
// fixture (RendererTest) sets it from the test parameter.
SurfaceKind currentRenderer();
void setCurrentRenderer(SurfaceKind kind);

class RendererTest : public ::testing::TestWithParam<SurfaceKind> {
protected:
    void SetUp() override { setCurrentRenderer(GetParam()); }
    void TearDown() override { setCurrentRenderer(SurfaceKind::OpenGl); }
};

// "OpenGl" / "Software", for test names.
std::string rendererName(const ::testing::TestParamInfo<SurfaceKind>& info);

// Runs every TEST_P of `suite` (a RendererTest) on both renderers.
#define GLSURFACE_ON_BOTH_RENDERERS(suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Renderers, suite,                                                                 \
                             ::testing::Values(::glsurface::SurfaceKind::OpenGl,                              \
                                               ::glsurface::SurfaceKind::Software),                           \
                             ::glsurface::test::rendererName)

// Renders the writer's stream offscreen with currentRenderer() (whatever
// options.renderer says); fails the test when no surface can be made.
FrameImage render(const StreamWriter& writer, int width, int height, const OffscreenOptions& options = {});
FrameImage render(const std::vector<std::uint8_t>& bytes, int width, int height,
                  const OffscreenOptions& options = {});

// The colour 0xRRGGBB of a pixel (alpha dropped).
inline std::uint32_t rgbAt(const FrameImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Every pixel of the rectangle [x0, x1) x [y0, y1) has colour `rgb` (within
// `tolerance` per channel). On failure names the first differing pixel and
// saves the frame as <test name>[-N]-actual.png (failureStem).
::testing::AssertionResult regionIs(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                    int tolerance = 0);

// Every pixel outside the rectangle [x0, x1) x [y0, y1) has colour `rgb`.
::testing::AssertionResult outsideIs(const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb,
                                     int tolerance = 0);

// The two frames match pixel for pixel (RGB, within `tolerance`); on failure
// names the first differing pixel and saves both images and their
// difference image (differenceImage).
::testing::AssertionResult framesEqual(const FrameImage& actual, const FrameImage& expected, int tolerance = 0);

// How two frames of the same size differ: pixels with any RGB channel
// different, and the largest difference of one channel.
struct FrameDifference {
    std::uint64_t pixels = 0;
    int largest = 0;
};
FrameDifference frameDifference(const FrameImage& a, const FrameImage& b);

// An image of where two frames differ: black where equal, the channel
// differences scaled up (at least 64 per differing channel) where not.
FrameImage differenceImage(const FrameImage& a, const FrameImage& b);

// Saves <suffix>-<nameA>.png, <suffix>-<nameB>.png and <suffix>-difference.png
// for the current test; returns where the difference image went.
std::string saveComparison(const std::string& suffix, const FrameImage& a, const std::string& nameA,
                           const FrameImage& b, const std::string& nameB);

// Writes an RGBA image as PNG.
bool writePng(const std::string& path, const FrameImage& image);

// <build>/test-output/<suite>.<test>-<suffix>.png, folders created.
std::string outputPath(const std::string& suffix);

// The name stem for the images of one failure: <build>/test-output/<suite>.<test>
// for a test's first failure, then with -2, -3, ... appended for later ones.
std::string failureStem();

// failureStem() + "-<suffix>.png": the image of a single-image failure.
std::string failureImagePath(const std::string& suffix);

}  // namespace glsurface::test
