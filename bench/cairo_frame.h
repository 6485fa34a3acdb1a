// The same frame drawn by cairo into an ARGB32 image: rectangles, borders,
// lines and even-odd polygons from the stream, and every text record as one
// glyph per code unit at the library's own pen positions, in the face
// fontconfig resolves for "Segoe UI", with subpixel antialiasing. Everything
// that does not depend on the frame's pixels (glyph indices, fonts, the list
// of shapes) is prepared once, so a frame is cairo's drawing work alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library_layout.h"

namespace glsurface::bench {

class CairoFrame {
public:
    // Draws into an image of its own, or into `pixels` (32-bit, `stride`
    // bytes a row) when given: the memory of an image a window is fed from.
    CairoFrame(std::int32_t width, std::int32_t height, std::int32_t background, const std::uint8_t* stream,
               std::uint64_t length, const std::vector<PlacedRun>& runs, std::uint8_t* pixels = nullptr,
               int stride = 0);
    ~CairoFrame();
    CairoFrame(const CairoFrame&) = delete;
    CairoFrame& operator=(const CairoFrame&) = delete;

    // Draws the whole frame and flushes the image surface.
    void draw();
    // 0xRRGGBB of a pixel of the last frame.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
    // Writes the last frame as PNG (for a look at what was compared).
    void writePng(const char* path) const;
    std::size_t glyphCount() const { return glyphCount_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::size_t glyphCount_ = 0;
};

// Writes an RGBA image read back from OpenGL (rows bottom-up) as PNG.
void writeGlFramePng(const char* path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba);

}  // namespace glsurface::bench
