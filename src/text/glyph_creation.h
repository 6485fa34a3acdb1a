// Making the glyphs a font's cache lacks: each is rasterised at the font's
// raster size (or from a smaller one when too large for the atlas), placed
// in the atlas (text/atlas_packing.h) and cached. lookupGlyph is the way in
// for drawing, prepareGlyph for the pre-pass.
#pragma once

#include <cstdint>

#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"

namespace glsurface {

struct TextContext;

// Rasterises a glyph missing from `font`'s cache, places it in the atlas and
// caches it. Null only in the pre-pass, when the glyph found no room without
// a wipe that would drop this frame's glyphs: then nothing was cached and the
// drawing walk looks it up again.
const Glyph* addGlyph(TextContext& text, FontEntry& font, GlyphKey key, GlyphPass pass);

// The cached Glyph of `key` in `font`, or null.
inline const Glyph* findGlyph(const FontEntry& font, GlyphKey key) {
    return key.byIndex ? font.indexedGlyphs.find(key.face, key.value) : font.glyphs.find(key.value);
}

// The Glyph of `codeUnit` in `font`; never fails (a glyph that cannot be drawn
// comes back not drawable). Valid until the next lookup on the surface. A hit
// costs a table lookup; a miss rasterises and places the glyph first.
inline const Glyph& lookupGlyph(TextContext& text, FontEntry& font, std::uint16_t codeUnit) {
    if (const Glyph* cached = font.glyphs.find(codeUnit)) return *cached;
    return *addGlyph(text, font, unitKey(codeUnit), GlyphPass::Drawing);
}

// lookupGlyph for a glyph of shaped text: glyph `glyphIndex` of `face`.
inline const Glyph& lookupIndexedGlyph(TextContext& text, FontEntry& font, ShapedFaceId face,
                                       std::uint32_t glyphIndex) {
    if (const Glyph* cached = font.indexedGlyphs.find(face, glyphIndex)) return *cached;
    return *addGlyph(text, font, indexKey(face, glyphIndex), GlyphPass::Drawing);
}

// The pre-pass's lookup: makes the glyph if it is missing and gives it
// (valid until the next lookup on the surface); null when the atlas has no
// more room for this frame's glyphs.
inline const Glyph* prepareGlyph(TextContext& text, FontEntry& font, std::uint16_t codeUnit) {
    if (const Glyph* cached = font.glyphs.find(codeUnit)) return cached;
    return addGlyph(text, font, unitKey(codeUnit), GlyphPass::PrePass);
}

// prepareGlyph for a glyph of shaped text.
inline const Glyph* prepareIndexedGlyph(TextContext& text, FontEntry& font, ShapedFaceId face,
                                        std::uint32_t glyphIndex) {
    if (const Glyph* cached = font.indexedGlyphs.find(face, glyphIndex)) return cached;
    return addGlyph(text, font, indexKey(face, glyphIndex), GlyphPass::PrePass);
}

}  // namespace glsurface
