// The glyph row blends of glyph_blend.h with 256-bit integer vectors (four
// pixels' channels in one register of sixteen 16-bit lanes), for processors
// that have them (AVX2), chosen at run time; elsewhere, and when switched
// off, the portable rows of glyph_blend.h draw. Same arithmetic, same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/software/glyph_blend.h"

namespace glsurface {

// Whether the wide rows draw: the processor has them and they are not
// switched off. Asked once per flush.
bool wideGlyphBlends();

// For tests: false makes wideGlyphBlends() false until switched back on.
void allowWideGlyphBlends(bool allow);

// Rows of a glyph quad at its raster size: `count` rows of `width` pixels
// from `dst` and their coverage words from `texel`, each stride words apart.
struct GlyphRows {
    std::uint32_t* dst;
    std::size_t dstStride;
    const std::uint32_t* texel;
    std::size_t texelStride;
    std::int32_t width, count;
};

// One pass over the rows (0 the first, 1 the second, 2 both pixel by pixel),
// with the portable rows of glyph_blend.h.
inline void blendGlyphRowsPortable(const GlyphRows& rows, int pass, const SecondPassColour& colour) {
    std::uint32_t* dst = rows.dst;
    const std::uint32_t* texel = rows.texel;
    for (std::int32_t y = 0; y < rows.count; ++y, dst += rows.dstStride, texel += rows.texelStride) {
        if (pass == 0) {
            firstPassRow(dst, texel, rows.width);
        } else if (pass == 1) {
            secondPassRow(dst, texel, rows.width, colour);
        } else {
            bothPassesRow(dst, texel, rows.width, colour);
        }
    }
}

// The same with the wide rows; call only when wideGlyphBlends() is true.
void blendGlyphRowsWide(const GlyphRows& rows, int pass, const SecondPassColour& colour);

}  // namespace glsurface
