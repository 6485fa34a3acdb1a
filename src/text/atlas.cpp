#include "text/atlas.h"

#include "render/renderer.h"
#include "text/font_table.h"
#include "text/rasteriser.h"
#include "text/text_context.h"

namespace glsurface {

namespace {

std::uint64_t resetCount = 0;

// Reused by every miss so that rasterising allocates only when a bitmap is
// larger than any before it (the library is single-threaded by contract).
RasterisedGlyph& rasterScratch() {
    static RasterisedGlyph scratch;
    scratch.pixels.clear();
    scratch.width = scratch.height = scratch.bearingX = scratch.bearingY = 0;
    scratch.advance = 0.0f;
    return scratch;
}

// Wipes the atlas for a bitmap that does not fit below the current row.
// Glyph quads already queued point into the atlas as it is now, so they are
// drawn first (under whatever scissor is in force, which is theirs).
void makeRoom(TextContext& text) {
    if (!glyphBatch().empty()) flushBatches(*text.renderer);
    resetAtlas(text);
}

}  // namespace

// Shelf packing with one free texel between bitmaps and between rows. All
// sums in 64 bits: a hostile font size may report any padded size.
void placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph) {
    AtlasState& atlas = text.atlas;
    const std::int64_t edge = atlas.edge;
    const std::int64_t width = bitmap.width;
    const std::int64_t height = bitmap.height;
    // A bitmap that could not fit even an empty atlas touches nothing: no new
    // row, no wipe. It stays not drawable.
    if (width + 1 > edge || height + 1 > edge) return;
    if (std::int64_t{atlas.penX} + 1 + width > edge) {
        atlas.penX = 0;
        atlas.penY += atlas.rowHeight + 1;
        atlas.rowHeight = 0;
    }
    if (std::int64_t{atlas.penY} + 1 + height > edge) makeRoom(text);

    text.renderer->uploadGlyph(atlas.penX, atlas.penY, bitmap.width, bitmap.height, bitmap.pixels.data());
    ++drawStats().atlasUploads;

    const float e = static_cast<float>(atlas.edge);
    glyph.texLeft = static_cast<float>(atlas.penX) / e;
    glyph.texTop = static_cast<float>(atlas.penY) / e;
    glyph.texRight = static_cast<float>(atlas.penX + bitmap.width) / e;
    glyph.texBottom = static_cast<float>(atlas.penY + bitmap.height) / e;
    glyph.drawable = true;

    atlas.penX += bitmap.width + 1;
    if (bitmap.height > atlas.rowHeight) atlas.rowHeight = bitmap.height;
}

// Kept out of line so that the inlined hit path of lookupGlyph, run twice per
// glyph of every frame, stays a few instructions.
[[gnu::noinline]] const Glyph& addGlyph(TextContext& text, FontEntry& font, std::uint16_t codeUnit) {
    if (!text.atlas.created) {
        text.renderer->createAtlas(text.atlas.edge);
        text.atlas.created = true;
    }

    RasterisedGlyph& bitmap = rasterScratch();
    const bool hasBitmap = rasteriseGlyph(*text.platform, font, codeUnit, text.atlas.edge - 1, bitmap);
    Glyph glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.bearingX = bitmap.bearingX;
    glyph.bearingY = bitmap.bearingY;
    glyph.advance = bitmap.advance;
    if (hasBitmap && bitmap.width > 0 && bitmap.height > 0) placeBitmap(text, bitmap, glyph);
    // After a wipe in placeBitmap this is the first entry of the emptied cache.
    return font.glyphs.insert(codeUnit, glyph);
}

void resetAtlas(TextContext& text) {
    text.atlas.penX = 0;
    text.atlas.penY = 0;
    text.atlas.rowHeight = 0;
    for (auto& [key, entry] : text.fonts.table) entry.glyphs.clear();
    text.renderer->wipeAtlas();
    ++resetCount;
    ++drawStats().atlasResets;
}

std::uint64_t atlasResetCount() { return resetCount; }

}  // namespace glsurface
