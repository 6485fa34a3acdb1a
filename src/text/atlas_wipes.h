// When the glyph atlas is wiped and what a wipe does: the glyph quads already
// queued are drawn first (through the drawing walk's WipeListener when one is
// registered), then the atlas and every glyph cache of the surface are
// emptied. A frame that keeps wiping shrinks its glyphs until they fit.
#pragma once

#include <cstdint>

namespace glsurface {

struct TextContext;
struct AtlasState;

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

// Who asks for a glyph: the pre-pass, which looks up a frame's glyphs before
// its first draw and never wipes what the frame placed, or the drawing walk.
enum class GlyphPass { Drawing, PrePass };

// Draws the glyph quads that wait in the batches before the atlas they point
// into is wiped. The frame's drawing walk registers one on the text context
// for its duration (it knows which other waiting draws must go first, to keep
// the batching rule); with none registered a wipe flushes the batches plainly.
struct WipeListener {
    virtual void flushBeforeWipe() = 0;

protected:
    ~WipeListener() = default;
};

// The largest bitmap side placed at its own raster size, for the wipes the
// frame has made so far.
std::int32_t glyphExtentLimit(const AtlasState& atlas);

// Resets the per-frame atlas counts; the frame's start calls it.
void startAtlasFrame(TextContext& text);

// Makes room for a bitmap that does not fit below the atlas's last row:
// draws the waiting glyph quads, then wipes. In the pre-pass a wipe that
// would drop glyphs placed this frame is not made and false comes back (the
// drawing walk goes on from there, drawing before it wipes).
bool wipeForRoom(TextContext& text, GlyphPass pass);

// Wipes the atlas in place and empties every glyph cache of the surface.
void resetAtlas(TextContext& text);

// How many times any atlas of the process has been wiped. A caller that keeps
// Glyph pointers across lookups checks that this did not change (a wipe
// empties the caches the pointers point into). Inline: every box text reads
// it twice.
inline std::uint64_t processAtlasResets = 0;
inline std::uint64_t atlasResetCount() { return processAtlasResets; }

}  // namespace glsurface
