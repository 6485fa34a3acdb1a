// The characters beyond U+FFFF a font has. GDI's own coverage call
// (GetFontUnicodeRanges) counts UTF-16 code units only, so these come from the
// font's character map itself (its 'cmap' table, the 32-bit subtable).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glsurface::win32 {

// Consecutive code points a font has, ascending.
struct CodePointRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The ranges of code points from U+10000 up that the font selected into `dc`
// maps to a glyph; empty when it has none or its character map cannot be read.
std::vector<CodePointRange> supplementaryRanges(HDC dc);

// The same from the bytes of a 'cmap' table, whatever they hold: ascending,
// apart, within U+10000..U+10FFFF; empty when there is no 32-bit subtable.
std::vector<CodePointRange> supplementaryRangesOfTable(const std::uint8_t* cmap, std::size_t size);

// Whether `codePoint` lies in one of `ranges` (ascending, not overlapping).
bool inRanges(const std::vector<CodePointRange>& ranges, std::uint32_t codePoint);

}  // namespace glsurface::win32
