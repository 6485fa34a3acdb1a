// Where a frame happens: beginFrame clears, the glyph pre-pass (prepareGlyphs)
// rasterises and uploads what the frame's texts need, and the drawing walk
// (executeCommands) draws each record through the render seam, keeping the
// batching rule (render/batches.h) and drawing ahead before an atlas wipe.
// drawFrame is the one sequence every caller uses; presenting is the
// caller's. docs/internals.md follows one frame through these calls.
#include "frame/frame.h"

#include <cmath>
#include <cstdint>

#include "frame/surface.h"
#include "render/polygon_geometry.h"
#include "render/renderer.h"
#include "stream/stream_reader.h"
#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/glyph_creation.h"
#include "text/layout.h"
#include "text/shaped_text.h"
#include "text/text_box_plan.h"
#include "util/colour.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// A line or border width a renderer can draw: above zero. A renderer
// rejects zero, negative and NaN widths and would keep the width of the
// line before, so those draw nothing.
bool drawableWidth(float width) { return width > 0.0f; }

void appendFill(const RectangleRecord& r) {
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    QuadBatch& batch = quadBatch();
    batch.positions.append({r.x, r.y, right, r.y, right, bottom, r.x, bottom});
    const Rgb c = unpackColour(r.fillColour);
    batch.colours.append({c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b});
}

bool isFillOnly(const RectangleRecord& r) { return !hasColour(r.borderColour) && hasColour(r.fillColour); }

// Whether drawing the record flushes the batches first (every record but
// box texts and rectangles without a border).
bool flushesBatches(const Record& record) {
    switch (record.opcode) {
        case Opcode::TextBox: return false;
        case Opcode::Rectangle: return hasColour(record.rectangle.borderColour);
        default: return true;
    }
}

// Fill-only rectangles wait in the QuadBatch; a border draws at once, above
// everything before it. Both colours negative: nothing, not even a flush.
void drawRectangle(Surface& surface, const Record& record) {
    const RectangleRecord& r = record.rectangle;
    const bool fill = hasColour(r.fillColour);
    const bool border = hasColour(r.borderColour);
    if (!border) {
        if (fill && record.offset >= surface.walk.fillsDrawnUntil) appendFill(r);
        return;
    }
    flushBatches(*surface.renderer, surface.stats);
    // A border too thin to see is left out; the fill still draws.
    const std::int32_t borderColour = drawableWidth(r.borderWidth) ? r.borderColour : kNoColour;
    if (fill || hasColour(borderColour)) {
        surface.renderer->drawRectangle(r.x, r.y, r.width, r.height, r.fillColour, borderColour, r.borderWidth);
        surface.stats.drawCalls += (fill ? 1u : 0u) + (hasColour(borderColour) ? 1u : 0u);
    }
}

void drawLine(Surface& surface, const LineRecord& r) {
    flushBatches(*surface.renderer, surface.stats);
    if (!drawableWidth(r.lineWidth)) return;
    surface.renderer->drawLine(r.x1, r.y1, r.x2, r.y2, r.lineWidth, r.colour);
    ++surface.stats.drawCalls;
}

// The points are copied out of the stream into storage kept by the surface.
void drawPolygon(Surface& surface, const PolygonRecord& r) {
    std::vector<float>& points = surface.polygonPoints;
    points.resize(2u * static_cast<std::size_t>(r.count));
    for (std::uint32_t i = 0; i < r.count; ++i) {
        points[2 * i] = r.x(i);
        points[2 * i + 1] = r.y(i);
    }
    flushBatches(*surface.renderer, surface.stats);
    surface.renderer->fillPolygon(points.data(), r.count, r.colour);
    // Drawn as a mark and a cover pass when it has an outline at all.
    PolygonBounds bounds;
    if (polygonBounds(points, bounds)) surface.stats.drawCalls += 2;
}

void executeRecord(Surface& surface, const Record& record) {
    switch (record.opcode) {
        case Opcode::Flush: flushBatches(*surface.renderer, surface.stats); break;
        case Opcode::Line: drawLine(surface, record.line); break;
        case Opcode::Rectangle: drawRectangle(surface, record); break;
        case Opcode::Polygon: drawPolygon(surface, record.polygon); break;
        case Opcode::TextBox:
            surface.walk.inBoxText = true;
            drawTextBox(surface, record.textBox);
            surface.walk.inBoxText = false;
            break;
        case Opcode::ClippedText: drawClippedText(surface, record.clippedText); break;
    }
}

// The drawing walk's answer to a wipe. The atlas must be wiped while
// box-text quads wait in the batch: they are drawn now. By the batching rule
// every fill-only rectangle of this flush interval lies beneath every box
// text of it, so the rectangles still to come in the interval (up to the
// next record that flushes) are drawn now too, after the pending ones and
// before the texts, and the walk skips them when it gets there. A clipped
// text's quads lie in an interval of their own and are drawn plainly (under
// their scissor). Registered on the surface while it lives.
class DrawAheadBeforeWipe final : public WipeListener {
public:
    explicit DrawAheadBeforeWipe(Surface& surface) : surface_(surface) { surface_.wipeListener = this; }
    ~DrawAheadBeforeWipe() { surface_.wipeListener = nullptr; }
    DrawAheadBeforeWipe(const DrawAheadBeforeWipe&) = delete;
    DrawAheadBeforeWipe& operator=(const DrawAheadBeforeWipe&) = delete;

    void flushBeforeWipe() override {
        FrameWalk& walk = surface_.walk;
        if (walk.reader && walk.inBoxText && walk.reader->offset() >= walk.fillsDrawnUntil) {
            StreamReader ahead = *walk.reader;
            Record record;
            std::uint64_t until = UINT64_MAX;  // the stream's end: no record flushes after this one
            while (ahead.next(record)) {
                if (flushesBatches(record)) {
                    until = record.offset;
                    break;
                }
                if (record.opcode == Opcode::Rectangle && isFillOnly(record.rectangle)) appendFill(record.rectangle);
            }
            walk.fillsDrawnUntil = until;
        }
        flushBatches(*surface_.renderer, surface_.stats);
    }

private:
    Surface& surface_;
};

// Resolves the font of a text record and every glyph it will need, so that
// rasterising and atlas uploads happen before the first draw of the frame.
// False where the atlas has no more room for this frame's glyphs.
bool prepareText(Surface& surface, float fontSize, std::uint8_t flags, const TextRun& text, bool ellipsis) {
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(surface, fontSize, (flags & kTextBold) != 0, rasterSize);
    if (const ShapedText* shaped = shapedRecordText(surface, flags, text)) {
        if (!resolvedShapedGlyphs(surface, font, *shaped)) {
            for (const ShapedGlyph& g : shaped->glyphs) {
                if (!prepareIndexedGlyph(surface, font, g.face, g.glyphIndex)) return false;
            }
        }
        return !ellipsis || prepareGlyph(surface, font, kEllipsis);
    }
    // Only a miss can fill the atlas: hits cost what a lookup costs.
    for (std::uint32_t i = 0; i < text.count; ++i) {
        if (!prepareGlyph(surface, font, text.at(i))) return false;
    }
    return !ellipsis || prepareGlyph(surface, font, kEllipsis);
}

// False where the atlas has no more room for this frame's glyphs.
bool prepareRecord(Surface& surface, const Record& record) {
    switch (record.opcode) {
        case Opcode::TextBox: {
            const TextBoxRecord& r = record.textBox;
            return prepareText(surface, r.fontSize, r.flags, r.text, true);
        }
        case Opcode::ClippedText: {
            const ClippedTextRecord& r = record.clippedText;
            PixelRect box;
            if (!clippedTextScissor(r, box)) return true;  // draws nothing
            return prepareText(surface, r.fontSize, r.flags, r.text, false);
        }
        default: return true;  // other records draw no text
    }
}

// The rows a record's pixels can reach, bounded generously (a stale band
// is never right, a band drawn once too often only costs time). Also
// prepares the record's glyphs like prepareRecord, with the same answer;
// false leaves the rows unset. `touches` false: the record draws no pixel.
bool prepareRecordRows(Surface& surface, const Record& record, float& top, float& bottom, bool& touches) {
    touches = true;
    switch (record.opcode) {
        case Opcode::Flush: touches = false; return true;
        case Opcode::Line: {
            // A wide line reaches half its width across its ends' rows; ends
            // and round-off get two more rows.
            const LineRecord& r = record.line;
            const float reach = std::fabs(r.lineWidth) + 2.0f;
            top = std::fmin(r.y1, r.y2) - reach;
            bottom = std::fmax(r.y1, r.y2) + reach;
            if (std::isnan(r.lineWidth)) top = bottom = NAN;
            return true;
        }
        case Opcode::Rectangle: {
            const RectangleRecord& r = record.rectangle;
            touches = hasColour(r.fillColour) || hasColour(r.borderColour);
            const float reach = (hasColour(r.borderColour) ? std::fabs(r.borderWidth) : 0.0f) + 2.0f;
            top = std::fmin(r.y, r.y + r.height) - reach;
            bottom = std::fmax(r.y, r.y + r.height) + reach;
            if (hasColour(r.borderColour) && std::isnan(r.borderWidth)) top = bottom = NAN;
            return true;
        }
        case Opcode::Polygon: {
            const PolygonRecord& r = record.polygon;
            top = INFINITY;
            bottom = -INFINITY;
            for (std::uint32_t i = 0; i < r.count; ++i) {
                const float y = r.y(i);
                if (std::isnan(y)) {
                    top = bottom = NAN;
                    break;
                }
                top = std::fmin(top, y);
                bottom = std::fmax(bottom, y);
            }
            top -= 2.0f;
            bottom += 2.0f;
            return true;
        }
        case Opcode::ClippedText: {
            // Drawn under its scissor box alone.
            PixelRect box;
            if (!clippedTextScissor(record.clippedText, box)) {
                touches = false;
                return true;
            }
            top = static_cast<float>(box.top);
            bottom = static_cast<float>(box.bottom() - 1);
            return prepareRecord(surface, record);
        }
        case Opcode::TextBox: {
            // Glyphs are not cut to their box: the rows of the glyphs' own
            // quads, as the layout places them on the box's baseline.
            const TextBoxRecord& r = record.textBox;
            std::int32_t rasterSize = 0;
            FontEntry& font = resolveTextFont(surface, r.fontSize, (r.flags & kTextBold) != 0, rasterSize);
            const float scale = r.fontSize / static_cast<float>(rasterSize);
            const float baseline = textBoxBaseline(font.ascent, font.descent, scale, r.height, r.y);
            top = INFINITY;
            bottom = -INFINITY;
            auto reachOf = [&](const Glyph* g, float raise) {
                if (g && g->drawable) {
                    // Comparisons rather than fmin and fmax (library calls
                    // here): a NaN row is passed over alike, and a NaN
                    // baseline or scale marks every band below.
                    const float y0 = (baseline - raise) - g->quadBearingY * scale;
                    const float y1 = g->quadHeight * scale + y0;
                    if (y0 < top) top = y0;
                    if (y1 > bottom) bottom = y1;
                }
            };
            auto reach = [&](std::uint16_t unit) {
                const Glyph* g = prepareGlyph(surface, font, unit);
                reachOf(g, 0.0f);
                return g != nullptr;
            };
            if (const ShapedText* shaped = shapedRecordText(surface, r.flags, r.text)) {
                const Glyph* const* resolved = resolvedShapedGlyphs(surface, font, *shaped);
                for (std::size_t i = 0; i < shaped->glyphs.size(); ++i) {
                    const ShapedGlyph& sg = shaped->glyphs[i];
                    if (resolved) {
                        reachOf(resolved[i], r.fontSize * sg.offsetY);
                        continue;
                    }
                    const Glyph* g = prepareIndexedGlyph(surface, font, sg.face, sg.glyphIndex);
                    if (!g) return false;
                    reachOf(g, r.fontSize * sg.offsetY);
                }
            } else {
                for (std::uint32_t i = 0; i < r.text.count; ++i) {
                    if (!reach(r.text.at(i))) return false;
                }
            }
            if (!reach(kEllipsis)) return false;
            if (std::isnan(baseline) || std::isnan(scale)) top = bottom = NAN;
            top -= 2.0f;
            bottom += 2.0f;
            return true;
        }
    }
    return true;
}

// The drawing walk, starting from `start` (which says which records may be
// passed over).
void executeCommandsIn(Surface& surface, const std::uint8_t* stream, std::uint64_t length, const FrameWalk& start) {
    clearBatches();
    StreamReader reader(stream, length);
    surface.walk = start;
    surface.walk.reader = &reader;
    {
        DrawAheadBeforeWipe drawAhead(surface);
        Record record;
        std::size_t index = 0;
        while (reader.next(record)) {
            const FrameWalk& walk = surface.walk;
            if (walk.recordBands && index < walk.recordCount) {
                const std::int32_t first = walk.recordBands[2 * index], last = walk.recordBands[2 * index + 1];
                ++index;
                if (first <= last && walk.drawnBefore[last + 1] == walk.drawnBefore[first]) {
                    // No pixel of it is drawn: only its flush keeps its place.
                    if (flushesBatches(record)) flushBatches(*surface.renderer, surface.stats);
                    continue;
                }
            }
            executeRecord(surface, record);
        }
        flushBatches(*surface.renderer, surface.stats);
    }
    surface.renderer->endFrame();
    surface.walk = FrameWalk{};
}

// The frame of a surface that keeps its frames: the pre-pass also signs the
// bands (frame/frame_damage.h); then only the runs of changed bands are
// cleared and drawn, and records that reach none of them are passed over.
void drawKeptFrame(Surface& surface, const std::uint8_t* stream, std::uint64_t length, std::int32_t background) {
    FrameDamage& damage = surface.damage;
    Renderer& renderer = *surface.renderer;
    surface.stats = DrawStats{};
    startAtlasFrame(surface);
    surface.walk = FrameWalk{};
    const std::uint64_t state =
        mixBits(mixBits(mixBits(static_cast<std::uint64_t>(static_cast<std::uint32_t>(surface.width)) << 32 |
                                static_cast<std::uint32_t>(surface.height)) ^
                        static_cast<std::uint32_t>(background)) ^
                (static_cast<std::uint64_t>(glyphExtentLimit(surface.atlas)) << 1 | (surface.powerOfTwoText ? 1u : 0u)));

    const std::uint64_t evictionsBefore = surface.fonts.evictions;
    startBandSignatures(damage, surface.height);
    bool prepared = true;
    if (length > 0) {
        StreamReader reader(stream, length);
        Record record;
        while (reader.next(record)) {
            float top = 0.0f, bottom = 0.0f;
            bool touches = true;
            if (!prepareRecordRows(surface, record, top, bottom, touches)) {
                prepared = false;  // the walk places the rest, wiping as it goes
                break;
            }
            const std::uint64_t bytes = reader.offset() - record.offset;
            addRecordToBands(damage, hashBytes(stream + record.offset, static_cast<std::size_t>(bytes)),
                             flushesBatches(record), touches, top, bottom);
        }
    }
    // A wipe reorders drawing and, like a font evicted with its glyphs, may
    // give glyphs new bitmaps: all of it.
    const bool all = !prepared || surface.stats.atlasResets != 0 || surface.fonts.evictions != evictionsBefore;
    renderer.limitNextFrame(damagedRows(damage, surface.width, surface.height, state, all));
    renderer.beginFrame(surface.width, surface.height, background);
    noteDrawnRows(damage, renderer.drawnRows(), surface.height);
    if (damage.lastRows.empty()) {
        // Nothing changed. The pre-pass found every glyph and font already
        // made, so walking the records would only look them up again and
        // clip every pixel away: the atlas and caches stay as a walk leaves
        // them, and the statistics count nothing drawn.
        damage.valid = prepared;
        return;
    }
    const std::uint32_t resetsBefore = surface.stats.atlasResets;
    FrameWalk start;
    const bool everyRow = damage.lastRuns.count == 1 && damage.lastRows.height >= surface.height;
    if (prepared && !everyRow) {
        start.recordBands = damage.recordBands.data();
        start.recordCount = damage.recordBands.size() / 2;
        start.drawnBefore = damage.drawnBefore.data();
    }
    executeCommandsIn(surface, stream, length, start);
    const bool changedWhileDrawing =
        surface.stats.atlasResets != resetsBefore || surface.fonts.evictions != evictionsBefore;
    if (changedWhileDrawing && !everyRow) {
        // Every glyph was looked up before drawing, so the walk should find
        // them all; should it wipe or evict anyway, the rows kept may no
        // longer match: the whole frame again.
        renderer.beginFrame(surface.width, surface.height, background);
        noteDrawnRows(damage, renderer.drawnRows(), surface.height);
        executeCommands(surface, stream, length);
    }
    damage.valid = prepared && surface.stats.atlasResets == 0 && !surface.atlas.shrankThisFrame &&
                   surface.fonts.evictions == evictionsBefore;
}

}  // namespace

void beginFrame(Surface& surface, std::int32_t background) {
    surface.stats = DrawStats{};
    startAtlasFrame(surface);
    surface.walk = FrameWalk{};
    surface.renderer->beginFrame(surface.width, surface.height, background);
}

// Looks glyphs up until the atlas holds no more of this frame's glyphs
// without a wipe; the drawing walk places the rest as it goes.
void prepareGlyphs(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    if (length == 0) return;
    StreamReader reader(stream, length);
    Record record;
    while (reader.next(record)) {
        if (!prepareRecord(surface, record)) break;
    }
}

void executeCommands(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    executeCommandsIn(surface, stream, length, FrameWalk{});
}

void abandonFrame(Surface& surface) noexcept {
    clearBatches();
    surface.damage.valid = false;  // the kept frame is part drawn
    surface.wipeListener = nullptr;
    surface.walk = FrameWalk{};
    if (surface.renderer) surface.renderer->clearScissor();
}

void drawFrame(Surface& surface, const std::uint8_t* stream, std::uint64_t length, std::int32_t background) {
    if (surface.damage.tracking) {
        drawKeptFrame(surface, stream, length, background);
        return;
    }
    beginFrame(surface, background);
    prepareGlyphs(surface, stream, length);
    executeCommands(surface, stream, length);
    surface.damage.lastRuns = RowRuns::all(surface.width, surface.height);
    surface.damage.lastRows = surface.damage.lastRuns.span();
}

}  // namespace glsurface
