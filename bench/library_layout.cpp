/*
 * Walks a stream record by record and, for each text-box and clipped-text record, finds the font
 * entry the library would use for its size and boldness, then records the pen x of every code unit
 * it places. Box texts go through planTextBox with prefix sums of glyph advances, which decides
 * how many units are kept, whether an ellipsis is appended, the starting pen and the baseline.
 * Clipped texts start at the record's textX, with a baseline taken from the clip rectangle. Glyph
 * lookups may rasterise, so the surface's context must be current.
 */
#include "library_layout.h"

#include "frame/surface.h"
#include "stream/stream_reader.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"
#include "text/glyph_creation.h"
#include "text/text_box_plan.h"

namespace glsurface::bench {

namespace {

// The advance is multiplied by the font size in placeFrom, but summed unscaled into the box plan's
// prefix.
float advanceOf(Surface& surface, FontEntry& font, std::uint16_t unit) {
    return lookupGlyph(surface, font, unit).advance;
}

// Each unit starts where the previous one ended: with advances 0.5 and 0.6 at size 20 from penX
// 10, the units sit at 10 and 20, and the pen ends at 32.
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
    run.bold = (r.flags & kTextBold) != 0;
    run.colour = unpackColour(r.colour);
    const std::int32_t raster = fontRasterSize(surface, r.fontSize);
    FontEntry& font = findOrCreateFont(surface, raster, run.bold);

    std::vector<std::uint16_t> units(r.text.count);
    // prefix[i] is the summed advance of the first i units, so it has count+1 entries with
    // prefix[0] = 0, and the plan can read the width of any kept prefix from it.
    std::vector<float> prefix(units.size() + 1, 0.0f);
    for (std::uint32_t i = 0; i < r.text.count; ++i) {
        units[i] = r.text.at(i);
        prefix[i + 1] = prefix[i] + advanceOf(surface, font, units[i]);
    }
    TextBoxInput in;
    in.x = r.x, in.y = r.y, in.width = r.width, in.height = r.height;
    in.fontSize = r.fontSize;
    in.centred = (r.flags & kTextCentred) != 0;
    in.ascent = font.ascent, in.descent = font.descent;
    in.scale = r.fontSize / static_cast<float>(raster);
    // The ellipsis advance is passed as a callback, to be looked up when the plan calls it.
    const TextBoxPlan plan = planTextBox(in, prefix.data(), r.text.count,
                                         [&] { return advanceOf(surface, font, kEllipsis); });
    // The placed units can differ from the record: they are cut to what the plan keeps, with the
    // ellipsis added when the plan asks for it.
    units.resize(plan.kept);
    if (plan.ellipsis) units.push_back(kEllipsis);
    run.baselineY = plan.baselineY;
    placeFrom(surface, font, units, plan.penX, r.fontSize, run);
    return run;
}

PlacedRun placeClippedText(Surface& surface, const ClippedTextRecord& r) {
    PlacedRun run;
    run.fontSize = r.fontSize;
    run.bold = (r.flags & kTextBold) != 0;
    run.colour = unpackColour(r.colour);
    run.clipped = true;
    run.clip[0] = r.clipX, run.clip[1] = r.clipY, run.clip[2] = r.clipWidth, run.clip[3] = r.clipHeight;
    const std::int32_t raster = fontRasterSize(surface, r.fontSize);
    FontEntry& font = findOrCreateFont(surface, raster, run.bold);
    // Clipped texts use the box baseline rule, with the clip rectangle's height and top taken as
    // the box's.
    run.baselineY = textBoxBaseline(font.ascent, font.descent, r.fontSize / static_cast<float>(raster),
                                    r.clipHeight, r.clipY);
    std::vector<std::uint16_t> units(r.text.count);
    for (std::uint32_t i = 0; i < r.text.count; ++i) units[i] = r.text.at(i);
    // No shortening here: every unit of the record is placed from textX, and cutting is left to
    // the run's clip rectangle.
    placeFrom(surface, font, units, r.textX, r.fontSize, run);
    return run;
}

}  // namespace

std::vector<PlacedRun> layoutTextRuns(Surface& surface, const std::uint8_t* stream, std::uint64_t length) {
    std::vector<PlacedRun> runs;
    StreamReader reader(stream, length);
    Record record;
    // Records of other opcodes are skipped, and reading stops when next returns false.
    while (reader.next(record)) {
        if (record.opcode == Opcode::TextBox) runs.push_back(placeTextBox(surface, record.textBox));
        if (record.opcode == Opcode::ClippedText) runs.push_back(placeClippedText(surface, record.clippedText));
    }
    return runs;
}

}  // namespace glsurface::bench
