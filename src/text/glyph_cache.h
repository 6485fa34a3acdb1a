// Cached glyphs of one font, and the one atlas texture all fonts of a surface
// share. lookupGlyph is the only way in: a miss rasterises the character and
// packs it into the atlas (wiping the atlas when full).
#pragma once

#include <cstdint>
#include <unordered_map>

namespace glsurface {

struct Surface;
struct FontEntry;

struct Glyph {
    bool drawable = false;   // has a bitmap in the atlas
    std::int32_t width = 0;  // padded bitmap size in texels (black box + 2)
    std::int32_t height = 0;
    float texLeft = 0.0f;    // atlas rectangle as texture coordinates
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
    std::int32_t bearingX = 0;  // pen to the bitmap's left edge, raster pixels
    std::int32_t bearingY = 0;  // baseline up to the bitmap's top edge
    float advance = 0.0f;       // advance per pixel of font size
};

// UTF-16 code unit (widened) to Glyph.
class GlyphCache {
public:
    GlyphCache() { map_.max_load_factor(1.0f); }

    const Glyph* find(std::uint32_t codeUnit) const {
        auto it = map_.find(codeUnit);
        return it == map_.end() ? nullptr : &it->second;
    }
    const Glyph& insert(std::uint32_t codeUnit, const Glyph& glyph) { return map_[codeUnit] = glyph; }
    void clear() { map_.clear(); }
    std::size_t size() const { return map_.size(); }

private:
    std::unordered_map<std::uint32_t, Glyph> map_;
};

// The Glyph of `codeUnit` in `font`; never fails (a glyph that cannot be drawn
// comes back not drawable). Valid until the next lookup on the surface.
const Glyph& lookupGlyph(Surface& surface, FontEntry& font, std::uint16_t codeUnit);

// Wipes the atlas texture in place and empties every glyph cache of the surface.
void resetAtlas(Surface& surface);

}  // namespace glsurface
