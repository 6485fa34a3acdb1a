// Shelf packing of glyph bitmaps into the surface's atlas: rows filled left
// to right, one free texel between bitmaps and between rows. The renderer
// holds the texels; this decides where each bitmap goes and uploads it there.
#pragma once

#include "text/atlas_wipes.h"

namespace glsurface {

struct TextContext;
struct Glyph;
struct RasterisedGlyph;

// Places `bitmap` at the atlas pen and fills in `glyph`'s atlas rectangle,
// making it drawable. Starts a new row when the bitmap does not fit beside
// the last, and asks wipeForRoom when it does not fit below; a bitmap that
// could not fit even an empty atlas stays not drawable and changes nothing.
// False only when wipeForRoom refused in the pre-pass: the bitmap is not
// placed and the glyph must not be cached.
bool placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph, GlyphPass pass);

}  // namespace glsurface
