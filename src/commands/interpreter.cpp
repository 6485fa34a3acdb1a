/*
 * Walks a frame's command stream twice. prepareGlyphs resolves fonts and looks up every glyph that
 * text records will need, so rasterising and atlas uploads come before drawing. executeCommands
 * then draws each record in stream order. Fill-only rectangles and text go into batches. Lines,
 * bordered rectangles and polygons draw at once, and each of them first flushes the batches so
 * that earlier records stay beneath it. The flush record forces a flush explicitly, and the walk
 * ends with one last flush.
 */
#include "commands/interpreter.h"

#include <vector>

#include "api/surface.h"
#include "commands/batches.h"
#include "commands/draw_stats.h"
#include "commands/polygon.h"
#include "stream/stream_reader.h"
#include "platform/gl.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"
#include "text/layout.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// Sets the current immediate-mode colour from a packed colour.
void setColour(std::int32_t packed) {
    const Rgb c = unpackColor(packed);
    const float rgb[3] = {c.r, c.g, c.b};
    glColor3fv(rgb);
}

void drawLine(Surface& surface, const LineRecord& r) {
    // Flushes first so batched fills and glyphs from earlier records end up under the line.
    flushBatches(surface);
    setColour(r.colour);
    glLineWidth(r.lineWidth);
    glBegin(GL_LINES);
    glVertex2f(r.x1, r.y1);
    glVertex2f(r.x2, r.y2);
    glEnd();
    ++drawStats().drawCalls;
}

void batchFill(const RectangleRecord& r) {
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    QuadBatch& batch = quadBatch();
    // Corners go top-left, top-right, bottom-right, bottom-left, the order the batch expects.
    batch.positions.append({r.x, r.y, right, r.y, right, bottom, r.x, bottom});
    const Rgb c = unpackColor(r.fillColour);
    // One r, g, b triple for each of the four corners.
    batch.colours.append({c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b});
}

// Drawn immediately rather than batched because the border that follows must land on top of this
// fill.
void drawFill(const RectangleRecord& r) {
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    setColour(r.fillColour);
    glBegin(GL_QUADS);
    glVertex2f(r.x, r.y);
    glVertex2f(right, r.y);
    glVertex2f(right, bottom);
    glVertex2f(r.x, bottom);
    glEnd();
    ++drawStats().drawCalls;
}

// A loop through the centres of the outermost pixel rows and columns.
void drawBorder(const RectangleRecord& r) {
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    setColour(r.borderColour);
    glLineWidth(r.borderWidth);
    glBegin(GL_LINE_LOOP);
    // Half-pixel insets put the line on pixel centres: x = 10, width = 20 loops through x = 10.5
    // and 29.5, the centres of columns 10 and 29.
    glVertex2f(r.x + 0.5f, r.y + 0.5f);
    glVertex2f(right - 0.5f, r.y + 0.5f);
    glVertex2f(right - 0.5f, bottom - 0.5f);
    glVertex2f(r.x + 0.5f, bottom - 0.5f);
    glEnd();
    ++drawStats().drawCalls;
}

// Fill-only rectangles wait in the QuadBatch; a border draws at once, above
// everything before it. Both colours negative: nothing, not even a flush.
void drawRectangle(Surface& surface, const RectangleRecord& r) {
    const bool fill = r.fillColour >= 0;
    const bool border = r.borderColour >= 0;
    // Without a border the fill can wait in the batch, keeping later fills in one draw call.
    if (!border) {
        if (fill) batchFill(r);
        return;
    }
    // The flush keeps earlier batched work below this rectangle.
    flushBatches(surface);
    if (fill) drawFill(r);
    drawBorder(r);
}

void drawPolygon(Surface& surface, const PolygonRecord& r) {
    std::vector<float> points;
    // Two floats per point, x then y.
    points.reserve(2u * r.count);
    for (std::uint32_t i = 0; i < r.count; ++i) {
        points.push_back(r.x(i));
        points.push_back(r.y(i));
    }
    // The points are gathered before the flush; the polygon then draws over everything earlier.
    flushBatches(surface);
    fillPolygon(surface, points, unpackColor(r.colour));
}

// Only opcodes the reader accepts reach here, since it stops at any other byte.
void executeRecord(Surface& surface, const Record& record) {
    switch (record.opcode) {
        case Opcode::Flush: flushBatches(surface); break;
        case Opcode::Line: drawLine(surface, record.line); break;
        case Opcode::Rectangle: drawRectangle(surface, record.rectangle); break;
        case Opcode::Polygon: drawPolygon(surface, record.polygon); break;
        case Opcode::TextBox: drawTextBox(surface, record.textBox); break;
        case Opcode::ClippedText: drawClippedText(surface, record.clippedText); break;
    }
}

// Resolves the font of a text record and every glyph it will need, so that
// rasterising and atlas uploads happen before the first draw of the frame.
void prepareText(Surface& surface, float fontSize, std::uint8_t flags, const TextRun& text, bool ellipsis) {
    std::int32_t rasterSize = 0;
    // Only bit 0 of flags affects the font here; the raster size it reports is not needed by the
    // preparation pass.
    FontEntry& font = resolveTextFont(surface, fontSize, (flags & 1u) != 0, rasterSize);
    for (std::uint32_t i = 0; i < text.count; ++i) lookupGlyph(surface, font, text.at(i));
    // Box texts may be shortened with an ellipsis, so its glyph is prepared too.
    if (ellipsis) lookupGlyph(surface, font, kEllipsis);
}

void prepareRecord(Surface& surface, const Record& record) {
    switch (record.opcode) {
        case Opcode::TextBox: {
            const TextBoxRecord& r = record.textBox;
            prepareText(surface, r.fontSize, r.flags, r.text, true);
            break;
        }
        case Opcode::ClippedText: {
            const ClippedTextRecord& r = record.clippedText;
            prepareText(surface, r.fontSize, r.flags, r.text, false);
            break;
        }
        default: break;                   // other records draw no text
    }
}

}  // namespace

void prepareGlyphs(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    // An empty stream returns before a reader is made.
    if (length == 0) return;
    StreamReader reader(stream, length);
    Record record;
    while (reader.next(record)) prepareRecord(surface, record);
}

void executeCommands(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    // Empties the batches first so leftovers from an earlier walk never draw on this frame.
    clearBatches();
    StreamReader reader(stream, length);
    Record record;
    while (reader.next(record)) executeRecord(surface, record);
    // Draws whatever the last records left batched.
    flushBatches(surface);
}

}  // namespace glsurface
