// Packing glyph bitmaps into the surface's atlas (the renderer holds its
// texels; the text code decides where each bitmap goes and when the atlas is
// wiped).
#pragma once

#include <cstdint>

namespace glsurface {

struct TextContext;
struct AtlasState;
struct Glyph;
struct RasterisedGlyph;

// Edge of every surface's square glyph atlas, in texels.
constexpr std::int32_t kAtlasEdge = 1024;

// Glyph bitmaps larger than this many texels on a side are made from a
// smaller raster size and drawn scaled, so at least four glyphs share the
// atlas at any font size.
constexpr std::int32_t kLargestGlyphExtent = 512;
// A frame may wipe the atlas this many times; each wipe past them halves the
// largest bitmap side for the rest of the frame (down to the smallest), so
// the frame's glyphs shrink until they fit and the wipes stop. A frame that
// shrank glyphs so hands its size on to the next.
constexpr std::uint32_t kWipesBeforeShrinking = 8;
constexpr std::int32_t kSmallestGlyphExtent = 16;

// The largest bitmap side placed at its own raster size, for the wipes the
// frame has made so far.
std::int32_t glyphExtentLimit(const AtlasState& atlas);

// Resets the per-frame atlas counts; the frame's start calls it.
void startAtlasFrame(TextContext& text);

// Places `bitmap` at the atlas pen and fills in `glyph`'s atlas rectangle,
// making it drawable. Starts a new row when the bitmap does not fit beside
// the last, and wipes the atlas when it does not fit below; a bitmap that
// could not fit even an empty atlas stays not drawable and changes nothing.
// In the pre-pass a wipe that would drop glyphs placed this frame is not
// made: the bitmap is not placed, AtlasState::prepassFull is set and false
// comes back (the glyph must not be cached).
bool placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph);

// Wipes the atlas in place and empties every glyph cache of the surface.
void resetAtlas(TextContext& text);

// How many times any atlas of the process has been wiped. A caller that keeps
// Glyph pointers across lookups checks that this did not change (a wipe
// empties the caches the pointers point into). Inline: every box text reads
// it twice.
inline std::uint64_t processAtlasResets = 0;
inline std::uint64_t atlasResetCount() { return processAtlasResets; }

}  // namespace glsurface
