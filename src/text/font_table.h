// Fonts of a surface by quantised raster size and weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "text/glyph_cache.h"

namespace glsurface {

struct TextContext;
struct PlatformFont;

// The most entries a surface's font table holds. A hostile stream may ask
// for a new size in every record; past this many the least recently used
// entry goes, with its font and its glyphs (their atlas space stays taken
// until the next wipe).
constexpr std::size_t kMaxFonts = 64;

struct FontEntry {
    std::int32_t ascent = 0;      // whole pixels at the raster size
    std::int32_t descent = 0;
    std::int32_t rasterSize = 0;  // em height the font was created for
    bool bold = false;
    std::uint64_t lastUse = 0;    // FontCache::clock when findOrCreateFont last returned it
    GlyphCache glyphs;
    IndexedGlyphCache indexedGlyphs;  // shaped text's glyphs
    PlatformFont* font = nullptr;  // released by the table on eviction, else with the surface
};

// (rasterSize << 2) | bold, compared unsigned: ordered by size, regular first.
using FontKey = std::uint64_t;
using FontTable = std::map<FontKey, FontEntry>;

inline FontKey fontKey(std::int32_t rasterSize, bool bold) {
    return (static_cast<FontKey>(static_cast<std::int64_t>(rasterSize)) << 2) | (bold ? 1u : 0u);
}

// The integer raster size for a requested font size; never below 1.
std::int32_t fontRasterSize(const TextContext& text, float fontSize);

// The entry for (rasterSize, bold), created with its font on first use.
// Creating one may evict the least recently used entry, never the one
// returned, FontCache::recent or `keep`: call it between records (the
// record's own font is `recent`), so no entry a record works with goes.
FontEntry& findOrCreateFont(TextContext& text, std::int32_t rasterSize, bool bold, const FontEntry* keep = nullptr);

// What a text record does first: fontRasterSize, then findOrCreateFont with
// its result, remembering the answer for the next record of the same size,
// weight and mode. Sets `rasterSize`.
FontEntry& resolveTextFont(TextContext& text, float fontSize, bool bold, std::int32_t& rasterSize);

}  // namespace glsurface
