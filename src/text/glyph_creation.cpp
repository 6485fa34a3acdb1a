#include "text/glyph_creation.h"

#include "text/atlas_packing.h"
#include "text/rasteriser.h"
#include "text/text_context.h"

namespace glsurface {

namespace {

// Reused by every miss so that rasterising allocates only when a bitmap is
// larger than any before it (the library is single-threaded by contract).
RasterisedGlyph& rasterScratch() {
    static RasterisedGlyph scratch;
    scratch.pixels.clear();
    scratch.width = scratch.height = scratch.bearingX = scratch.bearingY = 0;
    scratch.advance = 0.0f;
    return scratch;
}

// The raster size, a power of two below the font's, at which an ink box of
// `extent` pixels shrinks to fit `limit` texels with its margin (and a texel
// to spare for hinting).
std::int32_t reducedRasterSize(std::int32_t rasterSize, std::int64_t extent, std::int32_t limit) {
    const double target = static_cast<double>(rasterSize) * static_cast<double>(limit - 4) / static_cast<double>(extent);
    std::int32_t reduced = 1;
    while (reduced < rasterSize / 2 && static_cast<double>(reduced) * 2.0 <= target) reduced *= 2;
    return reduced;
}

}  // namespace

// Kept out of line so that the inlined hit path of lookupGlyph, run twice per
// glyph of every frame, stays a few instructions.
[[gnu::noinline]] const Glyph* addGlyph(TextContext& text, FontEntry& font, GlyphKey key, GlyphPass pass) {
    if (!text.atlas.created) {
        text.renderer->createAtlas(text.atlas.edge);
        text.atlas.created = true;
    }

    const std::int32_t limit = glyphExtentLimit(text.atlas);
    RasterisedGlyph& bitmap = rasterScratch();
    const bool hasBitmap = rasteriseGlyph(*text.platform, font, key, text.atlas.edge, limit, bitmap);
    Glyph glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.bearingX = bitmap.bearingX;
    glyph.bearingY = bitmap.bearingY;
    glyph.advance = bitmap.advance;
    glyph.quadBearingX = static_cast<float>(bitmap.bearingX);
    glyph.quadBearingY = static_cast<float>(bitmap.bearingY);
    glyph.quadWidth = static_cast<float>(bitmap.width);
    glyph.quadHeight = static_cast<float>(bitmap.height);
    if (hasBitmap && bitmap.width > 0 && bitmap.height > 0) {
        if (bitmap.width > limit || bitmap.height > limit) {
            // Too large for the atlas at this raster size: the same glyph
            // from a smaller one, its quad scaled up to this size. The font
            // of the record stays (it is `recent` or kept here).
            const std::int64_t extent = std::int64_t{bitmap.width > bitmap.height ? bitmap.width : bitmap.height} - 2;
            if (bitmap.width <= kLargestGlyphExtent && bitmap.height <= kLargestGlyphExtent) {
                text.atlas.shrankThisFrame = true;  // only for lack of room
            }
            if (font.rasterSize > 1 && extent > 0) {
                FontEntry& small =
                    findOrCreateFont(text, reducedRasterSize(font.rasterSize, extent, limit), font.bold, &font);
                const Glyph* cached = findGlyph(small, key);
                const Glyph* made = cached ? cached : addGlyph(text, small, key, pass);
                if (!made) return nullptr;
                const Glyph reduced = *made;
                const float k = static_cast<float>(font.rasterSize) / static_cast<float>(small.rasterSize);
                const float advance = glyph.advance;
                glyph = reduced;
                glyph.advance = advance;
                glyph.quadBearingX = reduced.quadBearingX * k;
                glyph.quadBearingY = reduced.quadBearingY * k;
                glyph.quadWidth = reduced.quadWidth * k;
                glyph.quadHeight = reduced.quadHeight * k;
            }
        } else if (!placeBitmap(text, bitmap, glyph, pass)) {
            return nullptr;
        }
    }
    // After a wipe in placeBitmap this is the first entry of the emptied cache.
    if (key.byIndex) return &font.indexedGlyphs.insert(key.face, key.value, glyph);
    return &font.glyphs.insert(key.value, glyph);
}

}  // namespace glsurface
