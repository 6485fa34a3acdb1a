// Fonts of a surface by quantised raster size and weight.
#pragma once

#include <cstdint>
#include <map>

#include "text/glyph_cache.h"

namespace glsurface {

struct Surface;
struct PlatformFont;

struct FontEntry {
    std::int32_t ascent = 0;      // whole pixels at the raster size
    std::int32_t descent = 0;
    std::int32_t rasterSize = 0;  // em height the font was created for
    bool bold = false;
    GlyphCache glyphs;
    PlatformFont* font = nullptr;  // released with the surface, never by the entry
};

// (rasterSize << 2) | bold, compared unsigned: ordered by size, regular first.
using FontKey = std::uint64_t;
using FontTable = std::map<FontKey, FontEntry>;

inline FontKey fontKey(std::int32_t rasterSize, bool bold) {
    return (static_cast<FontKey>(static_cast<std::int64_t>(rasterSize)) << 2) | (bold ? 1u : 0u);
}

// The integer raster size for a requested font size; never below 1.
std::int32_t fontRasterSize(const Surface& surface, float fontSize);

// The entry for (rasterSize, bold), created with its font on first use.
FontEntry& findOrCreateFont(Surface& surface, std::int32_t rasterSize, bool bold);

}  // namespace glsurface
