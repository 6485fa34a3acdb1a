// Packing glyph bitmaps into the surface's atlas (the renderer holds its
// texels; the text code decides where each bitmap goes and when the atlas is
// wiped).
#pragma once

#include <cstdint>

namespace glsurface {

struct TextContext;
struct Glyph;
struct RasterisedGlyph;

// Places `bitmap` at the atlas pen and fills in `glyph`'s atlas rectangle,
// making it drawable. Starts a new row when the bitmap does not fit beside
// the last, and wipes the atlas when it does not fit below; a bitmap that
// could not fit even an empty atlas stays not drawable and changes nothing.
void placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph);

// Wipes the atlas in place and empties every glyph cache of the surface.
void resetAtlas(TextContext& text);

// How many times any atlas of the process has been wiped. A caller that keeps
// Glyph pointers across lookups checks that this did not change (a wipe
// empties the caches the pointers point into).
std::uint64_t atlasResetCount();

}  // namespace glsurface
