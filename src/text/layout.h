// Lays out the two text records into glyph quads of the GlyphBatch.
#pragma once

#include <cstdint>

#include "render/renderer.h"
#include "stream/records.h"

namespace glsurface {

struct TextContext;
struct FontEntry;
struct GlyphBatch;
struct ShapedText;
struct Glyph;

// Text box: measured, shortened with U+2026, inset or centred, centred
// vertically; only appends to the GlyphBatch.
void drawTextBox(TextContext& text, const TextBoxRecord& record);

// Clipped text: flush, scissor to the clip rectangle, quads, flush, scissor off.
// A clip rectangle with no whole pixel (width or height at or below 0, or
// NaN) draws nothing after the flush.
void drawClippedText(TextContext& text, const ClippedTextRecord& record);

// The width in pixels a text box measures for `count` units at `fontSize`:
// the sum of their advances, as the box layout compares it with the space
// the box leaves. For a context that only measures: its glyph caches hold
// advances alone (glyphs that are never drawable), and it needs no renderer.
// With `shaped`, the sum of the shaped advances (the same number the layout
// of a shaped box text compares), or the unshaped sum where the platform
// cannot shape.
float measureTextBox(TextContext& text, const std::uint16_t* units, std::uint32_t count, float fontSize, bool bold,
                     bool shaped = false);

// The shaped form of a text record's text; null when its flags do not ask
// for shaping or the platform cannot shape (it is then drawn unshaped).
const ShapedText* shapedRecordText(TextContext& text, std::uint8_t flags, const TextRun& run);

// The glyph cache entries of a shaped line's glyphs in `font`
// (ShapedText::resolved) when they are still valid, else null.
const Glyph* const* resolvedShapedGlyphs(const TextContext& text, const FontEntry& font, const ShapedText& shaped);

// The same, looking up (and making) the glyphs first when they are not; null
// when a wipe or eviction during those lookups left them invalid.
const Glyph* const* resolveShapedGlyphs(TextContext& text, FontEntry& font, const ShapedText& shaped);

// The clip rectangle of a clipped text in whole window pixels (defined for
// every float); false when it holds no pixel.
bool clippedTextScissor(const ClippedTextRecord& record, PixelRect& box);

// Appends one quad per drawable code unit; the pen advances for every unit.
void appendGlyphQuads(TextContext& text, FontEntry& font, const std::uint16_t* units, std::int32_t count, float penX,
                      float baselineY, float fontSize, float scale, float r, float g, float b, GlyphBatch& batch);

}  // namespace glsurface
