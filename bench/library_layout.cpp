#include "library_layout.h"

#include "api/surface.h"
#include "stream/stream_reader.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"

namespace glsurface::bench {

namespace {

constexpr float kLeftInsetFactor = 0.3846154f;
constexpr float kRightInsetFactor = 0.30769232f;
constexpr std::uint16_t kEllipsis = 0x2026;

float advanceOf(Surface& surface, FontEntry& font, std::uint16_t unit) {
    return lookupGlyph(surface, font, unit).advance;
}

float baseline(const FontEntry& font, float scale, float height, float y) {
    return (static_cast<float>(font.ascent - font.descent) * scale + height) * 0.5f + y;
}

void placeFrom(Surface& surface, FontEntry& font, const std::vector<std::uint16_t>& units, float penX,
               float fontSize, PlacedRun& run) {
    for (std::uint16_t u : units) {
        run.units.push_back(PlacedUnit{u, penX});
        penX += fontSize * advanceOf(surface, font, u);
    }
}

PlacedRun placeTextBox(Surface& surface, const TextBoxRecord& r) {
    PlacedRun run;
    run.fontSize = r.fontSize;
    run.bold = (r.flags & 1u) != 0;
    run.colour = unpackColor(r.colour);
    const std::int32_t raster = fontRasterSize(surface, r.fontSize);
    FontEntry& font = findOrCreateFont(surface, raster, run.bold);
    const float s = r.fontSize / static_cast<float>(raster);
    run.baselineY = baseline(font, s, r.height, r.y);
    const bool centred = (r.flags & 2u) != 0;
    const float inset = r.fontSize * kLeftInsetFactor;
    const float available = centred ? r.width : (r.width - inset) - r.fontSize * kRightInsetFactor;

    std::vector<std::uint16_t> units(r.text.count);
    std::vector<float> prefix(units.size() + 1, 0.0f);
    for (std::uint32_t i = 0; i < r.text.count; ++i) {
        units[i] = r.text.at(i);
        prefix[i + 1] = prefix[i] + advanceOf(surface, font, units[i]);
    }
    if (prefix.back() * r.fontSize > available && !units.empty()) {
        const float ellipsisAdvance = advanceOf(surface, font, kEllipsis);
        const float e = r.fontSize * ellipsisAdvance;
        std::size_t kept = units.size();
        while (kept > 0 && prefix[kept] * r.fontSize + e > available) --kept;
        units.resize(kept);
        units.push_back(kEllipsis);
        prefix.resize(kept + 1);
        prefix.push_back(prefix.back() + ellipsisAdvance);
    }
    const float total = prefix[units.size()];
    const float penX = centred ? (r.width - total * r.fontSize) * 0.5f + r.x : inset + r.x;
    placeFrom(surface, font, units, penX, r.fontSize, run);
    return run;
}

PlacedRun placeClippedText(Surface& surface, const ClippedTextRecord& r) {
    PlacedRun run;
    run.fontSize = r.fontSize;
    run.bold = (r.flags & 1u) != 0;
    run.colour = unpackColor(r.colour);
    run.clipped = true;
    run.clip[0] = r.clipX, run.clip[1] = r.clipY, run.clip[2] = r.clipWidth, run.clip[3] = r.clipHeight;
    const std::int32_t raster = fontRasterSize(surface, r.fontSize);
    FontEntry& font = findOrCreateFont(surface, raster, run.bold);
    run.baselineY = baseline(font, r.fontSize / static_cast<float>(raster), r.clipHeight, r.clipY);
    std::vector<std::uint16_t> units(r.text.count);
    for (std::uint32_t i = 0; i < r.text.count; ++i) units[i] = r.text.at(i);
    placeFrom(surface, font, units, r.textX, r.fontSize, run);
    return run;
}

}  // namespace

std::vector<PlacedRun> layoutTextRuns(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    std::vector<PlacedRun> runs;
    StreamReader reader(stream, length);
    Record record;
    while (reader.next(record)) {
        if (record.opcode == Opcode::TextBox) runs.push_back(placeTextBox(surface, record.textBox));
        if (record.opcode == Opcode::ClippedText) runs.push_back(placeClippedText(surface, record.clippedText));
    }
    return runs;
}

}  // namespace glsurface::bench
