// Cached glyphs of one font. lookupGlyph and prepareGlyph
// (text/glyph_creation.h) are the only ways in: a miss rasterises the
// character and packs it into the atlas.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/fonts.h"  // ShapedFaceId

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
// Which glyph a cache entry is: a UTF-16 code unit (unshaped text) or a
// glyph index of one face (shaped text).
struct GlyphKey {
    std::uint32_t value = 0;  // code unit or glyph index
    ShapedFaceId face = kOwnFace;
    bool byIndex = false;
};

inline GlyphKey unitKey(std::uint32_t codeUnit) { return {codeUnit, kOwnFace, false}; }
inline GlyphKey indexKey(ShapedFaceId face, std::uint32_t glyphIndex) { return {glyphIndex, face, true}; }

// Glyphs of shaped text by (face, glyph index). Emptied with the other caches
// of the surface at every atlas wipe, so it holds at most what one atlas
// holds plus glyphs too large or empty to be placed.
class IndexedGlyphCache {
public:
    IndexedGlyphCache() { map_.max_load_factor(1.0f); }

    const Glyph* find(ShapedFaceId face, std::uint32_t glyphIndex) const {
        auto it = map_.find(key(face, glyphIndex));
        return it == map_.end() ? nullptr : &it->second;
    }
    const Glyph& insert(ShapedFaceId face, std::uint32_t glyphIndex, const Glyph& glyph) {
        return map_[key(face, glyphIndex)] = glyph;
    }
    void clear() { map_.clear(); }
    std::size_t size() const { return map_.size(); }

private:
    static std::uint64_t key(ShapedFaceId face, std::uint32_t glyphIndex) {
        return (std::uint64_t{face} << 32) | glyphIndex;
    }
    std::unordered_map<std::uint64_t, Glyph> map_;
};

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
