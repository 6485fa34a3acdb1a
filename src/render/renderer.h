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

namespace glsurface {

// A scissor box in whole window pixels, rows counted from the top: columns
// [left, left + width), rows [bottomEdge - height, bottomEdge). Given by its
// bottom edge because that is what the callers compute exactly.
struct ScissorRect {
    std::int32_t left = 0;
    std::int32_t bottomEdge = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame of width by height pixels (at least 1) cleared to
    // `background` (negative: white), with no scissor.
    virtual void beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) = 0;

    // Draws the pending solid quads (opaque), then the pending glyph quads
    // (per-channel coverage from the atlas: destination times one minus
    // coverage, plus coverage times the colour), and empties both batches.
    // Called through flushBatches, never with both empty.
    virtual void drawBatches(QuadBatch& quads, GlyphBatch& glyphs) = 0;

    // A line of the given width between two points.
    virtual void drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) = 0;

    // A rectangle filled with `fillColour` (negative: not filled), then its
    // border (negative: none) as a line loop of `borderWidth` through the
    // centres of its outermost pixel rows and columns.
    virtual void drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                               std::int32_t borderColour, float borderWidth) = 0;

    // The even-odd interior of `pointCount` points (x0, y0, x1, y1, ...).
    // Fewer than three points or any NaN coordinate: nothing.
    virtual void fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) = 0;

    // Limits what is drawn next to `box` until clearScissor.
    virtual void setScissor(const ScissorRect& box) = 0;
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
    // rows [top, top + height) into `rgba` (R, G, B, A; top row first).
    // Pixels outside the frame are left as they are in `rgba`.
    virtual void readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                            std::uint8_t* rgba) = 0;
};

// Draws and empties the process-wide batches; nothing when both are empty.
inline void flushBatches(Renderer& renderer) {
    QuadBatch& quads = quadBatch();
    GlyphBatch& glyphs = glyphBatch();
    if (quads.empty() && glyphs.empty()) return;
    renderer.drawBatches(quads, glyphs);
    ++drawStats().flushes;
}

}  // namespace glsurface
