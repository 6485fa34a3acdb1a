// Renders one UTF-16 code unit of one font into a padded RGB coverage bitmap
// with bearings and a size-independent advance.
#pragma once

#include <cstdint>
#include <vector>

#include "text/glyph_cache.h"

namespace glsurface {

struct PlatformSurface;
struct FontEntry;

struct RasterisedGlyph {
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes, RGB, rows top to bottom
    std::int32_t width = 0;            // ink box + 2 (saturated to int32)
    std::int32_t height = 0;
    std::int32_t bearingX = 0;         // pen to the bitmap's left edge
    std::int32_t bearingY = 0;         // baseline up to the bitmap's top edge
    float advance = 0.0f;              // per pixel of font size
};

// The advance of `codeUnit` per pixel of font size, exactly as rasteriseGlyph
// reports it for the same `atlasEdge` (0 when the font has no metrics for
// it), without drawing it.
float glyphAdvance(PlatformSurface& platform, const FontEntry& font, std::uint32_t codeUnit, std::int32_t atlasEdge);

// True when the glyph has a bitmap to place. Glyphs up to `atlasEdge` texels
// are measured exactly (their ink box), larger ones from their outlines. A
// bitmap wider or higher than `largestEdge` texels (at most `atlasEdge`)
// could never be placed: it is then not drawn (`pixels` stays empty) but its
// size, bearings and advance are still reported, so a hostile font size
// costs no more than a small one. The caller passes `out` freshly zeroed with
// `pixels` empty (its capacity may be reused).
bool rasteriseGlyph(PlatformSurface& platform, const FontEntry& font, GlyphKey key, std::int32_t atlasEdge,
                    std::int32_t largestEdge, RasterisedGlyph& out);
// A glyph of shaped text (`key.byIndex`) is measured and drawn by its index;
// its advance is 0 (shaped text carries its own advances).

}  // namespace glsurface
