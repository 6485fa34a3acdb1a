// Cached glyphs of one font. lookupGlyph and prepareGlyph
// (text/glyph_creation.h) are the only ways in: a miss rasterises the
// character and packs it into the atlas.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

namespace glsurface {

// U+2026, the ellipsis that shortens box texts: looked up for every one of them.
constexpr std::uint16_t kEllipsis = 0x2026;

struct Glyph {
    bool drawable = false;   // has a bitmap in the atlas
    std::int32_t width = 0;  // padded bitmap size in texels (ink box + 2)
    std::int32_t height = 0;
    float texLeft = 0.0f;    // atlas rectangle as texture coordinates
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
    std::int32_t bearingX = 0;  // pen to the bitmap's left edge, pixels of the bitmap's raster size
    std::int32_t bearingY = 0;  // baseline up to the bitmap's top edge
    float advance = 0.0f;       // advance per pixel of font size
    // The quad in pixels of the font's raster size: the bitmap's own bearings
    // and size, or for a bitmap made at a smaller raster size (a glyph too
    // large for the atlas at the font's own), those scaled up to the font's.
    float quadBearingX = 0.0f;
    float quadBearingY = 0.0f;
    float quadWidth = 0.0f;
    float quadHeight = 0.0f;
};

// UTF-16 code unit (widened) to Glyph. The first 256 code units, which most
// text is made of, sit in a flat table in front of the hash map so that the
// per-glyph lookup of a frame costs an index and a flag test; so does U+2026,
// the ellipsis, which every box text looks up.
class GlyphCache {
public:
    GlyphCache() { map_.max_load_factor(1.0f); }

    const Glyph* find(std::uint32_t codeUnit) const {
        if (codeUnit < kDirect) return present_[codeUnit] ? &direct_[codeUnit] : nullptr;
        if (codeUnit == kEllipsis) return hasEllipsis_ ? &ellipsis_ : nullptr;
        auto it = map_.find(codeUnit);
        return it == map_.end() ? nullptr : &it->second;
    }
    const Glyph& insert(std::uint32_t codeUnit, const Glyph& glyph) {
        if (codeUnit < kDirect) {
            if (!present_[codeUnit]) {
                present_[codeUnit] = true;
                ++directCount_;
            }
            return direct_[codeUnit] = glyph;
        }
        if (codeUnit == kEllipsis) {
            hasEllipsis_ = true;
            return ellipsis_ = glyph;
        }
        return map_[codeUnit] = glyph;
    }
    void clear() {
        if (directCount_ != 0) present_.fill(false);
        directCount_ = 0;
        hasEllipsis_ = false;
        map_.clear();
    }
    std::size_t size() const { return directCount_ + (hasEllipsis_ ? 1u : 0u) + map_.size(); }

private:
    static constexpr std::uint32_t kDirect = 256;
    std::array<Glyph, kDirect> direct_{};
    std::array<bool, kDirect> present_{};
    std::size_t directCount_ = 0;
    Glyph ellipsis_{};
    bool hasEllipsis_ = false;
    std::unordered_map<std::uint32_t, Glyph> map_;
};

}  // namespace glsurface
