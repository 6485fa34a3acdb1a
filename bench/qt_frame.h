// The same frame drawn by Qt's raster engine: QPainter on a QImage of 32-bit
// pixels (Format_RGB32), from the same records and the same text layout as
// the cairo frame, in the face fontconfig resolves for "Segoe UI" (the file
// the library opens) at the same pixel sizes. Text is drawn one of two ways:
//   GlyphRuns  a QGlyphRun per distinct text and font, its glyph indices and
//              the library's pen positions prepared once and reused, drawn
//              with drawGlyphRun (what a host that caches shaped text does);
//   DrawText   QPainter::drawText of each cell's text, shaped by Qt on every
//              frame (what a plain host does).
// Subpixel text is asked for (QT_SUBPIXEL_AA_TYPE=RGB unless set);
// qtTextAntialiasing() says what Qt gave on a QImage (Qt 6.4 here: greyscale
// in RGB32 and ARGB32_Premultiplied images alike).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library_layout.h"

namespace glsurface::bench {

enum class QtText { GlyphRuns, DrawText };

class QtFrame {
public:
    // Draws into an image of its own, or into `pixels` (32-bit, `stride`
    // bytes a row) when given: the memory of an image a window is fed from.
    QtFrame(QtText text, std::int32_t width, std::int32_t height, std::int32_t background,
            const std::uint8_t* stream, std::uint64_t length, const std::vector<PlacedRun>& runs,
            std::uint8_t* pixels = nullptr, int stride = 0);
    ~QtFrame();
    QtFrame(const QtFrame&) = delete;
    QtFrame& operator=(const QtFrame&) = delete;

    // Draws the whole frame (a QPainter begun and ended on the image).
    void draw();
    // 0xRRGGBB of a pixel of the last frame.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
    // Writes the last frame as PNG.
    void writePng(const char* path) const;
    // Distinct texts prepared as glyph runs (GlyphRuns), else 0.
    std::size_t preparedRuns() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How Qt antialiases text in an RGB32 QImage here, found by drawing a dark
// word on white both ways and looking for coloured pixels: "subpixel" when
// both ways give per-channel coverage, "greyscale" when neither does.
const char* qtTextAntialiasing();

// The Qt version the benchmark was built with and runs on.
const char* qtVersion();

}  // namespace glsurface::bench
