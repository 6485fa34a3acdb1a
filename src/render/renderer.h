// The render seam: everything the text and frame layers draw goes through
// these operations, so a renderer can be GPU-backed or draw into memory.
// Nothing above this seam knows a renderer's state (bound textures, current
// colour, texture names).
//
// Coordinates are window pixels, y down, (0, 0) at the top-left corner of
// the frame. Colours are PackedColor values (0x00RRGGBB). The glyph atlas is
// one square RGB coverage texture per surface, owned by the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "render/batches.h"
#include "render/pixel_rect.h"
#include "render/row_runs.h"

namespace glsurface {

// The byte order read-back writes a pixel in: R, G, B, A for tools and
// tests, B, G, R, A as hosts take a frame (a 32-bit DIB or XImage on the
// little-endian machines we build for).
enum class PixelOrder { Rgba, Bgra };

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame of width by height pixels (at least 1) cleared to
    // `background` (negative: white), with no scissor.
    virtual void beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) = 0;

    // The frame's records are all drawn: what the frame shows is in place
    // (read-back and presenting may follow).
    virtual void endFrame() {}

    // Whether the renderer keeps its frames in memory, so that a frame can
    // redraw only the rows that changed (limitNextFrame).
    virtual bool keepsFrames() const { return false; }
    // For a renderer that keeps its frames: the next beginFrame clears and
    // draws only `rows` (every other row keeps the last frame's pixels) when
    // its memory still holds the last frame, and every row otherwise.
    // drawnRows tells which it did. Applies to one frame.
    virtual void limitNextFrame(const RowRuns& rows) { (void)rows; }
    // The rows the current frame draws, as wide as the frame.
    virtual RowRuns drawnRows() const { return RowRuns{}; }

    // Draws the pending solid quads (opaque), then the pending glyph quads
    // (per-channel coverage from the atlas: destination times one minus
    // coverage, plus coverage times the colour). Called through flushBatches,
    // which empties the batches afterwards, never with both empty.
    virtual void drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) = 0;

    // A line of the given width (above zero) between two points.
    virtual void drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) = 0;

    // A rectangle filled with `fillColour` (negative: not filled), then its
    // border (negative: none) as a line loop of `borderWidth` through the
    // centres of its outermost pixel rows and columns.
    virtual void drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                               std::int32_t borderColour, float borderWidth) = 0;

    // The even-odd interior of `pointCount` points (x0, y0, x1, y1, ...).
    // Fewer than three points or any NaN coordinate: nothing.
    virtual void fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) = 0;

    // Limits what is drawn next to `box` (not empty) until clearScissor.
    virtual void setScissor(const PixelRect& box) = 0;
    virtual void clearScissor() = 0;

    // Makes the atlas, `edge` texels square, all zero. Once per surface.
    virtual void createAtlas(std::int32_t edge) = 0;
    // Puts a width by height RGB bitmap (rows top first, tightly packed) into
    // the atlas with its top-left texel at (x, y).
    virtual void uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             const std::uint8_t* rgb) = 0;
    // Sets every atlas texel back to zero.
    virtual void wipeAtlas() = 0;
    // Copies the whole atlas into `rgb` (edge * edge * 3 bytes, row 0 first).
    virtual void readAtlas(std::uint8_t* rgb) = 0;

    // The largest frame it can draw, per side (INT32_MAX: no limit of its own).
    virtual void largestFrame(std::int32_t& width, std::int32_t& height) {
        width = std::numeric_limits<std::int32_t>::max();
        height = std::numeric_limits<std::int32_t>::max();
    }

    // Waits for the frame and copies the pixels of columns [x, x + width),
    // rows [top, top + height) into `out`, four bytes a pixel in `order`, top
    // row first, rows `rowBytes` apart (at least width * 4). Rgba gives the
    // frame's alpha; Bgra writes 255, as hosts take it. Pixels outside the
    // frame are left as they are in `out`.
    virtual void readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                            std::uint8_t* out, std::size_t rowBytes, PixelOrder order) = 0;
};

// Draws the process-wide batches, counts what was drawn in `stats` and
// empties them; nothing when both are empty. Inlined into every caller: the
// walk calls it before each immediate record, mostly finding nothing to draw,
// and a call would cost more than that check (bench/callgrind.sh).
[[gnu::always_inline]] inline void flushBatches(Renderer& renderer, DrawStats& stats) {
    QuadBatch& quads = quadBatch();
    GlyphBatch& glyphs = glyphBatch();
    if (quads.empty() && glyphs.empty()) return;
    renderer.drawBatches(quads, glyphs);
    ++stats.flushes;
    if (!quads.empty()) {
        stats.drawCalls += 1;
        stats.solidQuads += static_cast<std::uint32_t>(quads.positions.size() / 8);
    }
    if (!glyphs.empty()) {
        // The frame's first glyph flush binds the atlas, unless an atlas
        // change (an upload or a wipe) has bound it before.
        if (stats.glyphQuads == 0 && stats.atlasUploads == 0 && stats.atlasResets == 0) ++stats.textureBinds;
        stats.drawCalls += 2;  // the two blending passes
        stats.glyphQuads += static_cast<std::uint32_t>(glyphs.positions.size() / 8);
    }
    quads.clear();
    glyphs.clear();
}

}  // namespace glsurface
