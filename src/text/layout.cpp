#include "text/layout.h"

#include <cmath>
#include <vector>

#include "render/renderer.h"
#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/glyph_creation.h"
#include "text/glyph_cache.h"
#include "text/rasteriser.h"
#include "text/shaped_text.h"
#include "text/text_box_plan.h"
#include "text/text_context.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

template <typename T>
T* atLeast(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// Writes one quad: 8 position floats, 8 texture coordinates and 12 colour
// floats, corners top-left, top-right, bottom-right, bottom-left. Only the
// top-left corner is snapped to whole pixels; the quad keeps its scaled size.
inline void writeQuad(float* p, float* t, float* k, const Glyph& g, float penX, float baselineY, float scale,
                      const Rgb& c) {
    const float x0 = floorFloat(g.quadBearingX * scale + penX + 0.5f);
    const float y0 = floorFloat(baselineY - g.quadBearingY * scale + 0.5f);
    const float x1 = g.quadWidth * scale + x0;
    const float y1 = g.quadHeight * scale + y0;
    p[0] = x0, p[1] = y0, p[2] = x1, p[3] = y0, p[4] = x1, p[5] = y1, p[6] = x0, p[7] = y1;
    t[0] = g.texLeft, t[1] = g.texTop, t[2] = g.texRight, t[3] = g.texTop;
    t[4] = g.texRight, t[5] = g.texBottom, t[6] = g.texLeft, t[7] = g.texBottom;
    for (int v = 0; v < 4; ++v) k[3 * v] = c.r, k[3 * v + 1] = c.g, k[3 * v + 2] = c.b;
}

void appendQuad(GlyphBatch& batch, const Glyph& g, float penX, float baselineY, float scale, const Rgb& c) {
    writeQuad(batch.positions.extend(8), batch.texcoords.extend(8), batch.colours.extend(12), g, penX, baselineY,
              scale, c);
}

// Appends the quads of one run through plain pointers: the three arrays grow
// once for the most quads the run can add (within their kept storage once
// warm) and are cut back to what was written. Only for runs whose glyphs are
// already looked up: a lookup may flush the batch.
class QuadAppender {
public:
    QuadAppender(GlyphBatch& batch, std::size_t maxQuads)
        : batch_(batch),
          positions_(batch.positions.size()),
          texcoords_(batch.texcoords.size()),
          colours_(batch.colours.size()) {
        p_ = batch.positions.extend(8 * maxQuads);
        t_ = batch.texcoords.extend(8 * maxQuads);
        k_ = batch.colours.extend(12 * maxQuads);
    }
    QuadAppender(const QuadAppender&) = delete;
    QuadAppender& operator=(const QuadAppender&) = delete;
    ~QuadAppender() {
        const std::size_t quads = static_cast<std::size_t>(p_ - (batch_.positions.data() + positions_)) / 8;
        batch_.positions.truncate(positions_ + 8 * quads);
        batch_.texcoords.truncate(texcoords_ + 8 * quads);
        batch_.colours.truncate(colours_ + 12 * quads);
    }

    void add(const Glyph& g, float penX, float baselineY, float scale, const Rgb& c) {
        writeQuad(p_, t_, k_, g, penX, baselineY, scale, c);
        p_ += 8;
        t_ += 8;
        k_ += 12;
    }

private:
    GlyphBatch& batch_;
    std::size_t positions_, texcoords_, colours_;  // sizes before the run
    float* p_;  // where the next quad goes in each array
    float* t_;
    float* k_;
};

// Looks up every unit once, keeping its Glyph and the running sums of its
// advances (the same additions, in the same order, as measuring each prefix
// afresh from the first unit).
void measure(TextContext& text, FontEntry& font, const TextRun& run, const Glyph** glyphs, float* prefix) {
    prefix[0] = 0.0f;
    const std::uint32_t count = run.count;  // kept in a register: the stores below may alias the run
    for (std::uint32_t i = 0; i < count; ++i) {
        const Glyph& g = lookupGlyph(text, font, run.at(i));
        glyphs[i] = &g;
        prefix[i + 1] = prefix[i] + g.advance;
    }
}

// Appends the quads of a shaped line's glyphs in visual order from `penX`,
// leaving out the glyphs of clusters from unit `kept` on; an ellipsis, when
// asked for, goes at the logical end: left of them in a right-to-left
// paragraph, else right. Each glyph is looked up just before its quad is
// appended (a lookup may wipe and flush).
void appendShapedQuads(TextContext& text, FontEntry& font, const ShapedText& shaped, std::uint32_t kept,
                       bool ellipsis, float penX, float baselineY, float fontSize, float scale, const Rgb& colour,
                       GlyphBatch& batch) {
    auto addEllipsis = [&] {
        const Glyph& glyph = lookupGlyph(text, font, kEllipsis);
        if (glyph.drawable) appendQuad(batch, glyph, penX, baselineY, scale, colour);
        penX = penX + fontSize * glyph.advance;
    };
    if (ellipsis && shaped.rightToLeft) addEllipsis();
    for (const ShapedGlyph& g : shaped.glyphs) {
        if (g.cluster >= kept) continue;
        const Glyph& glyph = lookupIndexedGlyph(text, font, g.face, g.glyphIndex);
        if (glyph.drawable) {
            appendQuad(batch, glyph, fontSize * g.offsetX + penX, baselineY - fontSize * g.offsetY, scale, colour);
        }
        penX = penX + fontSize * g.advance;
    }
    if (ellipsis && !shaped.rightToLeft) addEllipsis();
}

void drawShapedTextBox(TextContext& text, FontEntry& font, const ShapedText& shaped, TextBoxInput in,
                       std::int32_t colour) {
    in.rightToLeft = shaped.rightToLeft;
    const std::uint32_t count = static_cast<std::uint32_t>(shaped.prefix.size() - 1);
    const Glyph* const* glyphs = resolveShapedGlyphs(text, font, shaped);
    Glyph ellipsis;
    const TextBoxPlan plan = planTextBox(
        in, shaped.prefix.data(), count,
        [&] {
            ellipsis = lookupGlyph(text, font, kEllipsis);
            return ellipsis.advance;
        },
        [&](std::uint32_t i) { return shaped.cut[i] != 0; });
    const Rgb rgb = unpackColour(colour);
    GlyphBatch& batch = glyphBatch();
    if (!glyphs || !resolvedShapedGlyphs(text, font, shaped)) {
        // A wipe came between: look each glyph up as it is drawn.
        appendShapedQuads(text, font, shaped, plan.kept, plan.ellipsis, plan.penX, plan.baselineY, in.fontSize,
                          in.scale, rgb, batch);
        return;
    }
    const float fontSize = in.fontSize;
    float penX = plan.penX;
    QuadAppender quads(batch, shaped.glyphs.size() + 1);
    auto addEllipsis = [&] {
        if (ellipsis.drawable) quads.add(ellipsis, penX, plan.baselineY, in.scale, rgb);
        penX = penX + fontSize * ellipsis.advance;
    };
    if (plan.ellipsis && shaped.rightToLeft) addEllipsis();
    const std::size_t n = shaped.glyphs.size();
    const ShapedGlyph* line = shaped.glyphs.data();
    for (std::size_t i = 0; i < n; ++i) {
        const ShapedGlyph& g = line[i];
        if (g.cluster >= plan.kept) continue;
        const Glyph& glyph = *glyphs[i];
        if (glyph.drawable) {
            quads.add(glyph, fontSize * g.offsetX + penX, plan.baselineY - fontSize * g.offsetY, in.scale, rgb);
        }
        penX = penX + fontSize * g.advance;
    }
    if (plan.ellipsis && !shaped.rightToLeft) addEllipsis();
}

}  // namespace

const Glyph* const* resolvedShapedGlyphs(const TextContext& text, const FontEntry& font, const ShapedText& shaped) {
    const bool valid = shaped.resolvedFont == &font && shaped.resolvedResets == atlasResetCount() &&
                       shaped.resolvedEvictions == text.fonts.evictions &&
                       shaped.resolved.size() == shaped.glyphs.size();
    return valid ? shaped.resolved.data() : nullptr;
}

const Glyph* const* resolveShapedGlyphs(TextContext& text, FontEntry& font, const ShapedText& shaped) {
    if (const Glyph* const* valid = resolvedShapedGlyphs(text, font, shaped)) return valid;
    const std::uint64_t resets = atlasResetCount();
    const std::uint64_t evictions = text.fonts.evictions;
    shaped.resolvedFont = nullptr;
    shaped.resolved.resize(shaped.glyphs.size());  // within the storage reserved with the line
    for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
        const ShapedGlyph& g = shaped.glyphs[i];
        shaped.resolved[i] = &lookupIndexedGlyph(text, font, g.face, g.glyphIndex);
    }
    if (atlasResetCount() != resets || text.fonts.evictions != evictions) return nullptr;
    shaped.resolvedFont = &font;
    shaped.resolvedResets = resets;
    shaped.resolvedEvictions = evictions;
    return shaped.resolved.data();
}

const ShapedText* shapedRecordText(TextContext& text, std::uint8_t flags, const TextRun& run) {
    if ((flags & kTextShaped) == 0) return nullptr;
    const ShapedText& shaped = shapeRun(text, (flags & kTextBold) != 0, run);
    return shaped.shaped ? &shaped : nullptr;
}

void appendGlyphQuads(TextContext& text, FontEntry& font, const std::uint16_t* units, std::int32_t count, float penX,
                      float baselineY, float fontSize, float scale, float r, float g, float b, GlyphBatch& batch) {
    const Rgb colour{r, g, b};
    for (std::int32_t i = 0; i < count; ++i) {
        const Glyph& glyph = lookupGlyph(text, font, units[i]);
        if (glyph.drawable) appendQuad(batch, glyph, penX, baselineY, scale, colour);
        penX = penX + fontSize * glyph.advance;
    }
}

float measureTextBox(TextContext& text, const std::uint16_t* units, std::uint32_t count, float fontSize, bool bold,
                     bool shaped) {
    if (shaped) {
        const ShapedText& line = shapeUnits(text, bold, units, count);
        if (line.shaped) return line.prefix[count] * fontSize;
    }
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(text, fontSize, bold, rasterSize);
    float total = 0.0f;  // the same additions in the same order as measure()
    for (std::uint32_t i = 0; i < count; ++i) {
        const Glyph* glyph = font.glyphs.find(units[i]);
        if (!glyph) {
            Glyph measured;
            measured.advance = glyphAdvance(*text.platform, font, units[i], text.atlas.edge);
            glyph = &font.glyphs.insert(units[i], measured);
        }
        total = total + glyph->advance;
    }
    return total * fontSize;
}

void drawTextBox(TextContext& text, const TextBoxRecord& record) {
    const float fontSize = record.fontSize;
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(text, fontSize, (record.flags & kTextBold) != 0, rasterSize);

    const std::uint32_t count = record.text.count;
    TextScratch& t = text.scratch;
    const Glyph** glyphs = atLeast(t.glyphs, count + 1u);
    float* prefix = atLeast(t.prefix, count + 1u);

    const TextBoxInput in{record.x,
                          record.y,
                          record.width,
                          record.height,
                          fontSize,
                          (record.flags & kTextCentred) != 0,
                          font.ascent,
                          font.descent,
                          fontSize / static_cast<float>(rasterSize)};
    if (const ShapedText* shaped = shapedRecordText(text, record.flags, record.text)) {
        drawShapedTextBox(text, font, *shaped, in, record.colour);
        return;
    }

    const std::uint64_t resetsBefore = atlasResetCount();
    measure(text, font, record.text, glyphs, prefix);
    const Glyph* ellipsis = nullptr;
    const TextBoxPlan plan = planTextBox(in, prefix, count, [&] {
        ellipsis = &lookupGlyph(text, font, kEllipsis);
        return ellipsis->advance;
    });
    std::uint32_t length = plan.kept;
    if (plan.ellipsis) glyphs[length++] = ellipsis;

    float penX = plan.penX;
    const Rgb colour = unpackColour(record.colour);
    GlyphBatch& batch = glyphBatch();
    if (atlasResetCount() != resetsBefore) {
        // A wipe emptied the caches the kept glyphs lived in: look the working
        // text (the kept units, then the ellipsis if one was added) up again.
        std::uint16_t* units = atLeast(t.units, count + 1u);
        record.text.copyTo(units);
        if (plan.ellipsis) units[length - 1] = kEllipsis;
        appendGlyphQuads(text, font, units, static_cast<std::int32_t>(length), penX, plan.baselineY, fontSize,
                         in.scale, colour.r, colour.g, colour.b, batch);
        return;
    }
    QuadAppender quads(batch, length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const Glyph& glyph = *glyphs[i];
        if (glyph.drawable) quads.add(glyph, penX, plan.baselineY, in.scale, colour);
        penX = penX + fontSize * glyph.advance;
    }
}

// Whole pixels, defined for every float. The bottom edge is the one taken
// exactly (as the GL path's scissor takes it); the top follows from it. An
// empty box would draw nothing, so a renderer never gets one.
bool clippedTextScissor(const ClippedTextRecord& record, PixelRect& box) {
    const std::int32_t bottom = truncToInt32(record.clipY + record.clipHeight);
    const std::int32_t height = truncToInt32(record.clipHeight);
    box = PixelRect{truncToInt32(record.clipX), saturatingSub(bottom, height), truncToInt32(record.clipWidth), height};
    return !box.empty();
}

void drawClippedText(TextContext& text, const ClippedTextRecord& record) {
    Renderer& renderer = *text.renderer;
    flushBatches(renderer, text.stats);  // nothing drawn earlier goes under this scissor box
    PixelRect box;
    if (!clippedTextScissor(record, box)) return;

    const float fontSize = record.fontSize;
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(text, fontSize, (record.flags & kTextBold) != 0, rasterSize);
    const float scale = fontSize / static_cast<float>(rasterSize);
    const float baselineY = textBoxBaseline(font.ascent, font.descent, scale, record.clipHeight, record.clipY);
    renderer.setScissor(box);

    const Rgb colour = unpackColour(record.colour);
    if (const ShapedText* shaped = shapedRecordText(text, record.flags, record.text)) {
        // Left to right from text x, whatever the paragraph's direction.
        appendShapedQuads(text, font, *shaped, record.text.count, false, record.textX, baselineY, fontSize, scale,
                          colour, glyphBatch());
        flushBatches(renderer, text.stats);
        renderer.clearScissor();
        return;
    }
    std::uint16_t* units = atLeast(text.scratch.units, record.text.count + 1u);
    record.text.copyTo(units);
    appendGlyphQuads(text, font, units, record.text.count, record.textX, baselineY, fontSize, scale, colour.r,
                     colour.g, colour.b, glyphBatch());
    flushBatches(renderer, text.stats);
    renderer.clearScissor();
}

}  // namespace glsurface
