#include "text/atlas_packing.h"

#include "render/renderer.h"
#include "text/glyph_cache.h"
#include "text/rasteriser.h"
#include "text/text_context.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// The pen and row a bitmap is placed with.
struct ShelfSpot {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t rowHeight = 0;  // of the row the bitmap joins, before it
};

// Where a `width` x `height` bitmap goes: beside the last bitmap, else at the
// start of the next row. False when that lies below the atlas. All sums in
// 64 bits: a hostile font size may report any padded size.
bool findShelfSpot(const AtlasState& atlas, std::int64_t width, std::int64_t height, ShelfSpot& spot) {
    const std::int64_t edge = atlas.edge;
    spot = ShelfSpot{atlas.penX, atlas.penY, atlas.rowHeight};
    if (std::int64_t{spot.x} + 1 + width > edge) {
        spot.x = 0;
        spot.y = saturatingAdd(spot.y, saturatingAdd(spot.rowHeight, 1));
        spot.rowHeight = 0;
    }
    return std::int64_t{spot.y} + 1 + height <= edge;
}

}  // namespace

bool placeBitmap(TextContext& text, const RasterisedGlyph& bitmap, Glyph& glyph, GlyphPass pass) {
    AtlasState& atlas = text.atlas;
    const std::int64_t edge = atlas.edge;
    // A bitmap that could not fit even an empty atlas touches nothing: no new
    // row, no wipe. It stays not drawable.
    if (std::int64_t{bitmap.width} + 1 > edge || std::int64_t{bitmap.height} + 1 > edge) return true;
    ShelfSpot spot;
    if (!findShelfSpot(atlas, bitmap.width, bitmap.height, spot)) {
        if (!wipeForRoom(text, pass)) return false;
        spot = ShelfSpot{};
    }
    atlas.penX = spot.x;
    atlas.penY = spot.y;
    atlas.rowHeight = spot.rowHeight;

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

}  // namespace glsurface
