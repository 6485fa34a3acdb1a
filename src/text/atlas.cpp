#include "text/atlas.h"

#include "render/renderer.h"
#include "text/font_table.h"
#include "text/rasteriser.h"
#include "text/text_context.h"
#include "util/numeric.h"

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

// Wipes the atlas for a bitmap that does not fit below the current row.
// Glyph quads already queued point into the atlas as it is now, so they are
// drawn first: by the frame's hook when one is set (it keeps the batching
// rule), else plainly (under whatever scissor is in force, which is theirs).
void makeRoom(TextContext& text) {
    if (!glyphBatch().empty()) {
        if (text.flushBeforeWipe) {
            text.flushBeforeWipe(text);
        } else {
            flushBatches(*text.renderer, text.stats);
        }
    }
    resetAtlas(text);
}

// A glyph looked up in the pre-pass that found no room: not placed and not
// cached, so the drawing walk looks it up again.
const Glyph& notPlacedYet() {
    static const Glyph glyph;
    return glyph;
}

// The raster size, a power of two below the font's, at which a black box of
// `extent` pixels shrinks to fit `limit` texels with its margin (and a texel
// to spare for hinting).
std::int32_t reducedRasterSize(std::int32_t rasterSize, std::int64_t extent, std::int32_t limit) {
    const double target = static_cast<double>(rasterSize) * static_cast<double>(limit - 4) / static_cast<double>(extent);
    std::int32_t reduced = 1;
    while (reduced < rasterSize / 2 && static_cast<double>(reduced) * 2.0 <= target) reduced *= 2;
    return reduced;
}

}  // namespace

namespace {

// Halvings of kLargestGlyphExtent in force: those the last frame ended with,
// plus one for each wipe of this frame past kWipesBeforeShrinking.
std::uint32_t shrinkLevel(const AtlasState& atlas) {
    const std::uint32_t extra = atlas.frameWipes > kWipesBeforeShrinking ? atlas.frameWipes - kWipesBeforeShrinking : 0;
    std::uint32_t level = atlas.startShrink + extra;
    while (level > 0 && (kLargestGlyphExtent >> level) < kSmallestGlyphExtent) --level;
    return level;
}

}  // namespace

std::int32_t glyphExtentLimit(const AtlasState& atlas) { return kLargestGlyphExtent >> shrinkLevel(atlas); }

void startAtlasFrame(TextContext& text) {
    AtlasState& atlas = text.atlas;
    // A frame that had to shrink glyphs to fit hands its level on, so the
    // same content next frame fits at once (its glyphs are cached); a frame
    // that shrank nothing lets the next start at full size.
    atlas.startShrink = atlas.shrankThisFrame ? shrinkLevel(atlas) : 0;
    atlas.shrankThisFrame = false;
    atlas.frameWipes = 0;
    atlas.placedThisFrame = false;
    atlas.prepass = false;
    atlas.prepassFull = false;
}

// Shelf packing with one free texel between bitmaps and between rows. All
// sums in 64 bits: a hostile font size may report any padded size.
bool placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph) {
    AtlasState& atlas = text.atlas;
    const std::int64_t edge = atlas.edge;
    const std::int64_t width = bitmap.width;
    const std::int64_t height = bitmap.height;
    // A bitmap that could not fit even an empty atlas touches nothing: no new
    // row, no wipe. It stays not drawable.
    if (width + 1 > edge || height + 1 > edge) return true;
    std::int32_t penX = atlas.penX;
    std::int32_t penY = atlas.penY;
    std::int32_t rowHeight = atlas.rowHeight;
    if (std::int64_t{penX} + 1 + width > edge) {
        penX = 0;
        penY = saturatingAdd(penY, saturatingAdd(rowHeight, 1));
        rowHeight = 0;
    }
    if (std::int64_t{penY} + 1 + height > edge) {
        // The pre-pass never wipes what this frame placed: the walk goes on
        // from here, drawing before it wipes.
        if (atlas.prepass && atlas.placedThisFrame) {
            atlas.prepassFull = true;
            return false;
        }
        makeRoom(text);
        penX = penY = rowHeight = 0;
    }
    atlas.penX = penX;
    atlas.penY = penY;
    atlas.rowHeight = rowHeight;

    text.renderer->uploadGlyph(atlas.penX, atlas.penY, bitmap.width, bitmap.height, bitmap.pixels.data());
    ++text.stats.atlasUploads;
    atlas.placedThisFrame = true;

    const float e = static_cast<float>(atlas.edge);
    glyph.texLeft = static_cast<float>(atlas.penX) / e;
    glyph.texTop = static_cast<float>(atlas.penY) / e;
    glyph.texRight = static_cast<float>(atlas.penX + bitmap.width) / e;
    glyph.texBottom = static_cast<float>(atlas.penY + bitmap.height) / e;
    glyph.drawable = true;

    atlas.penX += bitmap.width + 1;
    if (bitmap.height > atlas.rowHeight) atlas.rowHeight = bitmap.height;
    return true;
}

// Kept out of line so that the inlined hit path of lookupGlyph, run twice per
// glyph of every frame, stays a few instructions.
[[gnu::noinline]] const Glyph& addGlyph(TextContext& text, FontEntry& font, std::uint16_t codeUnit) {
    if (!text.atlas.created) {
        text.renderer->createAtlas(text.atlas.edge);
        text.atlas.created = true;
    }

    const std::int32_t limit = glyphExtentLimit(text.atlas);
    RasterisedGlyph& bitmap = rasterScratch();
    const bool hasBitmap = rasteriseGlyph(*text.platform, font, codeUnit, limit, bitmap);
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
                const Glyph reduced = lookupGlyph(text, small, codeUnit);
                if (text.atlas.prepassFull && !reduced.drawable) return notPlacedYet();
                const float k = static_cast<float>(font.rasterSize) / static_cast<float>(small.rasterSize);
                const float advance = glyph.advance;
                glyph = reduced;
                glyph.advance = advance;
                glyph.quadBearingX = reduced.quadBearingX * k;
                glyph.quadBearingY = reduced.quadBearingY * k;
                glyph.quadWidth = reduced.quadWidth * k;
                glyph.quadHeight = reduced.quadHeight * k;
            }
        } else if (!placeBitmap(text, bitmap, glyph)) {
            return notPlacedYet();
        }
    }
    // After a wipe in placeBitmap this is the first entry of the emptied cache.
    return font.glyphs.insert(codeUnit, glyph);
}

void resetAtlas(TextContext& text) {
    text.atlas.penX = 0;
    text.atlas.penY = 0;
    text.atlas.rowHeight = 0;
    text.atlas.placedThisFrame = false;
    ++text.atlas.frameWipes;
    for (auto& [key, entry] : text.fonts.table) entry.glyphs.clear();
    text.renderer->wipeAtlas();
    ++processAtlasResets;
    ++text.stats.atlasResets;
}

}  // namespace glsurface
