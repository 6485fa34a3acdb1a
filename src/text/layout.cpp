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
constexpr std::uint16_t kEllipsis = 0x2026;

// Working storage of the text records, kept from record to record so that
// laying out text allocates nothing once warm (one thread by contract).
struct TextScratch {
    std::vector<std::uint16_t> units;   // the working text
    std::vector<const Glyph*> glyphs;   // its glyphs, looked up once
    std::vector<float> prefix;          // prefix[i]: advances of units [0, i), summed left to right
};

TextScratch& textScratch() {
    static TextScratch scratch;
    return scratch;
}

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

// One quad, corners top-left, top-right, bottom-right, bottom-left. Only the
// top-left corner is snapped to whole pixels; the quad keeps its scaled size.
void appendQuad(GlyphBatch& batch, const Glyph& g, float penX, float baselineY, float scale, const Rgb& c) {
    const float x0 = std::floor(static_cast<float>(g.bearingX) * scale + penX + 0.5f);
    const float y0 = std::floor(baselineY - static_cast<float>(g.bearingY) * scale + 0.5f);
    const float x1 = static_cast<float>(g.width) * scale + x0;
    const float y1 = static_cast<float>(g.height) * scale + y0;
    const float positions[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float texcoords[8] = {g.texLeft, g.texTop,    g.texRight, g.texTop,
                                g.texRight, g.texBottom, g.texLeft,  g.texBottom};
    const float colours[12] = {c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b, c.r, c.g, c.b};
    batch.positions.insert(batch.positions.end(), positions, positions + 8);
    batch.texcoords.insert(batch.texcoords.end(), texcoords, texcoords + 8);
    batch.colours.insert(batch.colours.end(), colours, colours + 12);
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
        batch.positions.resize(positions_ + 8 * maxQuads);
        batch.texcoords.resize(texcoords_ + 8 * maxQuads);
        batch.colours.resize(colours_ + 12 * maxQuads);
        p_ = batch.positions.data() + positions_;
        t_ = batch.texcoords.data() + texcoords_;
        k_ = batch.colours.data() + colours_;
    }
    QuadAppender(const QuadAppender&) = delete;
    QuadAppender& operator=(const QuadAppender&) = delete;
    ~QuadAppender() {
        const std::size_t quads = static_cast<std::size_t>(p_ - (batch_.positions.data() + positions_)) / 8;
        batch_.positions.resize(positions_ + 8 * quads);
        batch_.texcoords.resize(texcoords_ + 8 * quads);
        batch_.colours.resize(colours_ + 12 * quads);
    }

    void add(const Glyph& g, float penX, float baselineY, float scale, const Rgb& c) {
        const float x0 = std::floor(static_cast<float>(g.bearingX) * scale + penX + 0.5f);
        const float y0 = std::floor(baselineY - static_cast<float>(g.bearingY) * scale + 0.5f);
        const float x1 = static_cast<float>(g.width) * scale + x0;
        const float y1 = static_cast<float>(g.height) * scale + y0;
        float* p = p_;
        float* t = t_;
        float* k = k_;
        p[0] = x0, p[1] = y0, p[2] = x1, p[3] = y0, p[4] = x1, p[5] = y1, p[6] = x0, p[7] = y1;
        t[0] = g.texLeft, t[1] = g.texTop, t[2] = g.texRight, t[3] = g.texTop;
        t[4] = g.texRight, t[5] = g.texBottom, t[6] = g.texLeft, t[7] = g.texBottom;
        for (int v = 0; v < 4; ++v) k[3 * v] = c.r, k[3 * v + 1] = c.g, k[3 * v + 2] = c.b;
        p_ = p + 8;
        t_ = t + 8;
        k_ = k + 12;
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
void measure(Surface& surface, FontEntry& font, const std::uint16_t* units, std::uint32_t count,
             const Glyph** glyphs, float* prefix) {
    prefix[0] = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Glyph& g = lookupGlyph(surface, font, units[i]);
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
    const std::int32_t rasterSize = fontRasterSize(surface, fontSize);
    FontEntry& font = findOrCreateFont(surface, rasterSize, (record.flags & 1u) != 0);
    const bool centred = (record.flags & 2u) != 0;

    const std::uint32_t count = record.text.count;
    TextScratch& t = textScratch();
    std::uint16_t* units = atLeast(t.units, count + 1u);
    const Glyph** glyphs = atLeast(t.glyphs, count + 1u);
    float* prefix = atLeast(t.prefix, count + 1u);
    record.text.copyTo(units);

    const float scale = fontSize / static_cast<float>(rasterSize);
    const float baselineY = baselineIn(font, scale, record.height, record.y);
    const float inset = fontSize * kLeftInsetFactor;
    const float available = centred ? record.width : (record.width - inset) - fontSize * kRightInsetFactor;

    const std::uint64_t resetsBefore = atlasResetCount();
    measure(surface, font, units, count, glyphs, prefix);
    std::uint32_t length = count;
    float total = prefix[count];
    if (count > 0 && total * fontSize > available) {
        const Glyph& ellipsis = lookupGlyph(surface, font, kEllipsis);
        const std::uint32_t kept = fittingPrefix(prefix, count, fontSize, fontSize * ellipsis.advance, available);
        units[kept] = kEllipsis;
        glyphs[kept] = &ellipsis;
        length = kept + 1;
        total = prefix[kept] + ellipsis.advance;
    }

    float penX = centred ? (record.width - total * fontSize) * 0.5f + record.x : inset + record.x;
    const Rgb colour = unpackColor(record.colour);
    GlyphBatch& batch = glyphBatch();
    if (atlasResetCount() != resetsBefore) {
        // A wipe emptied the caches the kept glyphs lived in: look them up again.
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
    const std::int32_t rasterSize = fontRasterSize(surface, fontSize);
    const float scale = fontSize / static_cast<float>(rasterSize);
    FontEntry& font = findOrCreateFont(surface, rasterSize, (record.flags & 1u) != 0);
    const float baselineY = baselineIn(font, scale, record.clipHeight, record.clipY);

    flushBatches(surface);  // nothing drawn earlier goes under this scissor box
    glEnable(GL_SCISSOR_TEST);
    // Top-down window rows to OpenGL's bottom-up rows, defined for every float.
    glScissor(truncToInt32(record.clipX), saturatingSub(surface.height, truncToInt32(record.clipY + record.clipHeight)),
              truncToInt32(record.clipWidth), truncToInt32(record.clipHeight));

    const Rgb colour = unpackColor(record.colour);
    std::uint16_t* units = atLeast(textScratch().units, record.text.count + 1u);
    record.text.copyTo(units);
    appendGlyphQuads(surface, font, units, record.text.count, record.textX, baselineY, fontSize, scale, colour.r,
                     colour.g, colour.b, glyphBatch());
    flushBatches(surface);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace glsurface
