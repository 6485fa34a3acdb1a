// Rendering a stream on a short-lived offscreen surface: the path of
// gpu_probe_pixel, and a whole-frame readback for tests and tools.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window.h"
#include "render/renderer.h"

namespace glsurface {

// A frame read back as RGBA bytes, top row first, with what drawing it asked
// of the renderer.
struct FrameImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
    DrawStats stats;

    // 0xAARRGGBB of the pixel at column x, row y (0 at the top).
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

struct OffscreenOptions {
    std::int32_t background = 0;  // PackedColor; negative: white
    bool powerOfTwoText = false;
    // What draws the frame; unset: the process's renderer (GLSURFACE_RENDERER,
    // else chosen by what the OpenGL is), as for every surface.
    std::optional<SurfaceKind> renderer;
};

// Renders `length` bytes of `stream` at width by height (raised to 1) and reads
// the whole frame back. False when no offscreen surface could be made.
bool renderOffscreen(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                     const OffscreenOptions& options, FrameImage& out);

// Renders as renderOffscreen does, at width by height (at least 1), and reads
// the whole frame into `pixels`: rows `rowBytes` apart (at least width * 4),
// top row first, each pixel in `order`.
bool renderOffscreenInto(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                         const OffscreenOptions& options, std::uint8_t* pixels, std::size_t rowBytes,
                         PixelOrder order);

// The largest width and height renderOffscreen and probePixel can draw: the
// window system's offscreen surface limit and GL's viewport limit, whichever
// is smaller per side. False when no offscreen surface can be made.
bool maxOffscreenSize(std::int32_t& width, std::int32_t& height);

// The probe: renders over black and reads the pixel at column x, row y (0 at
// the top) as 0xAARRGGBB; 0 (transparent black) outside the frame. `ok` is false when no offscreen surface could be made.
std::uint32_t probePixel(const std::uint8_t* stream, std::int64_t length, std::int32_t width, std::int32_t height,
                         std::int32_t x, std::int32_t y, bool& ok);

}  // namespace glsurface
