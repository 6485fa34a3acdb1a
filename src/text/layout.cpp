#include "text/layout.h"

#include <cmath>
#include <vector>

#include "api/surface.h"
#include "commands/batches.h"
#include "platform/gl.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

constexpr float kLeftInsetFactor = 0.3846154f;    // 5/13 of the font size
constexpr float kRightInsetFactor = 0.30769232f;  // 4/13 of the font size

template <typename T>
T* atLeast(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// Centres the font's ascent-plus-descent extent, scaled, on the box.
float baselineIn(const FontEntry& font, float scale, float boxHeight, float boxY) {
    const float extent = static_cast<float>(saturatingSub(font.ascent, font.descent));
    return (extent * scale + boxHeight) * 0.5f + boxY;
}

// Writes one quad: 8 position floats, 8 texture coordinates and 12 colour
// floats, corners top-left, top-right, bottom-right, bottom-left. Only the
// top-left corner is snapped to whole pixels; the quad keeps its scaled size.
inline void writeQuad(float* p, float* t, float* k, const Glyph& g, float penX, float baselineY, float scale,
                      const Rgb& c) {
    const float x0 = floorFloat(static_cast<float>(g.bearingX) * scale + penX + 0.5f);
    const float y0 = floorFloat(baselineY - static_cast<float>(g.bearingY) * scale + 0.5f);
    const float x1 = static_cast<float>(g.width) * scale + x0;
    const float y1 = static_cast<float>(g.height) * scale + y0;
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
void measure(Surface& surface, FontEntry& font, const TextRun& text, const Glyph** glyphs, float* prefix) {
    prefix[0] = 0.0f;
    for (std::uint32_t i = 0; i < text.count; ++i) {
        const Glyph& g = lookupGlyph(surface, font, text.at(i));
        glyphs[i] = &g;
        prefix[i + 1] = prefix[i] + g.advance;
    }
}

// The longest prefix whose width plus the ellipsis fits `available`, one unit
// at least removed when the ellipsis has a width; 0 when none fits.
std::uint32_t fittingPrefix(const float* prefix, std::uint32_t count, float fontSize, float ellipsisWidth,
                            float available) {
    std::uint32_t kept = count;
    while (prefix[kept] * fontSize + ellipsisWidth > available) {
        if (--kept == 0) break;
    }
    return kept;
}

}  // namespace

void appendGlyphQuads(Surface& surface, FontEntry& font, const std::uint16_t* units, std::int32_t count, float penX,
                      float baselineY, float fontSize, float scale, float r, float g, float b, GlyphBatch& batch) {
    const Rgb colour{r, g, b};
    for (std::int32_t i = 0; i < count; ++i) {
        const Glyph& glyph = lookupGlyph(surface, font, units[i]);
        if (glyph.drawable) appendQuad(batch, glyph, penX, baselineY, scale, colour);
        penX = penX + fontSize * glyph.advance;
    }
}

void drawTextBox(Surface& surface, const TextBoxRecord& record) {
    const float fontSize = record.fontSize;
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(surface, fontSize, (record.flags & 1u) != 0, rasterSize);
    const bool centred = (record.flags & 2u) != 0;

    const std::uint32_t count = record.text.count;
    TextScratch& t = surface.textScratch;
    const Glyph** glyphs = atLeast(t.glyphs, count + 1u);
    float* prefix = atLeast(t.prefix, count + 1u);

    const float scale = fontSize / static_cast<float>(rasterSize);
    const float baselineY = baselineIn(font, scale, record.height, record.y);
    const float inset = fontSize * kLeftInsetFactor;
    const float available = centred ? record.width : (record.width - inset) - fontSize * kRightInsetFactor;

    const std::uint64_t resetsBefore = atlasResetCount();
    measure(surface, font, record.text, glyphs, prefix);
    std::uint32_t length = count;
    float total = prefix[count];
    const bool shortened = count > 0 && total * fontSize > available;
    if (shortened) {
        const Glyph& ellipsis = lookupGlyph(surface, font, kEllipsis);
        const std::uint32_t kept = fittingPrefix(prefix, count, fontSize, fontSize * ellipsis.advance, available);
        glyphs[kept] = &ellipsis;
        length = kept + 1;
        total = prefix[kept] + ellipsis.advance;
    }

    float penX = centred ? (record.width - total * fontSize) * 0.5f + record.x : inset + record.x;
    const Rgb colour = unpackColor(record.colour);
    GlyphBatch& batch = glyphBatch();
    if (atlasResetCount() != resetsBefore) {
        // A wipe emptied the caches the kept glyphs lived in: look the working
        // text (the kept units, then the ellipsis if one was added) up again.
        std::uint16_t* units = atLeast(t.units, count + 1u);
        record.text.copyTo(units);
        if (shortened) units[length - 1] = kEllipsis;
        appendGlyphQuads(surface, font, units, static_cast<std::int32_t>(length), penX, baselineY, fontSize, scale,
                         colour.r, colour.g, colour.b, batch);
        return;
    }
    QuadAppender quads(batch, length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const Glyph& glyph = *glyphs[i];
        if (glyph.drawable) quads.add(glyph, penX, baselineY, scale, colour);
        penX = penX + fontSize * glyph.advance;
    }
}

void drawClippedText(Surface& surface, const ClippedTextRecord& record) {
    const float fontSize = record.fontSize;
    std::int32_t rasterSize = 0;
    FontEntry& font = resolveTextFont(surface, fontSize, (record.flags & 1u) != 0, rasterSize);
    const float scale = fontSize / static_cast<float>(rasterSize);
    const float baselineY = baselineIn(font, scale, record.clipHeight, record.clipY);

    flushBatches(surface);  // nothing drawn earlier goes under this scissor box
    glEnable(GL_SCISSOR_TEST);
    // Top-down window rows to OpenGL's bottom-up rows, defined for every float.
    glScissor(truncToInt32(record.clipX), saturatingSub(surface.height, truncToInt32(record.clipY + record.clipHeight)),
              truncToInt32(record.clipWidth), truncToInt32(record.clipHeight));

    const Rgb colour = unpackColor(record.colour);
    std::uint16_t* units = atLeast(surface.textScratch.units, record.text.count + 1u);
    record.text.copyTo(units);
    appendGlyphQuads(surface, font, units, record.text.count, record.textX, baselineY, fontSize, scale, colour.r,
                     colour.g, colour.b, glyphBatch());
    flushBatches(surface);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace glsurface
