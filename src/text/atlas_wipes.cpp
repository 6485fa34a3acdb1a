#include "text/atlas_wipes.h"

#include "render/renderer.h"
#include "text/text_context.h"

namespace glsurface {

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
}

// Glyph quads already queued point into the atlas as it is now, so they are
// drawn first: by the walk's listener when one is registered, else plainly
// (under whatever scissor is in force, which is theirs).
bool wipeForRoom(TextContext& text, GlyphPass pass) {
    if (pass == GlyphPass::PrePass && text.atlas.placedThisFrame) return false;
    if (!glyphBatch().empty()) {
        if (text.wipeListener) {
            text.wipeListener->flushBeforeWipe();
        } else {
            flushBatches(*text.renderer, text.stats);
        }
    }
    resetAtlas(text);
    return true;
}

void resetAtlas(TextContext& text) {
    text.atlas.penX = 0;
    text.atlas.penY = 0;
    text.atlas.rowHeight = 0;
    text.atlas.placedThisFrame = false;
    ++text.atlas.frameWipes;
    for (auto& [key, entry] : text.fonts.table) {
        entry.glyphs.clear();
        entry.indexedGlyphs.clear();
    }
    text.renderer->wipeAtlas();
    ++processAtlasResets;
    ++text.stats.atlasResets;
}

}  // namespace glsurface
