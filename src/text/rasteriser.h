// Renders one UTF-16 code unit of one font into a padded RGB coverage bitmap
// with bearings and a size-independent advance.
#pragma once

#include <cstdint>
#include <vector>

namespace glsurface {

struct Surface;
struct FontEntry;

struct RasterisedGlyph {
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes, RGB, rows top to bottom
    std::int32_t width = 0;            // black box + 2
    std::int32_t height = 0;
    std::int32_t bearingX = 0;         // pen to the bitmap's left edge
    std::int32_t bearingY = 0;         // baseline up to the bitmap's top edge
    float advance = 0.0f;              // per pixel of font size
};

// True when a bitmap was produced.
bool rasteriseGlyph(Surface& surface, const FontEntry& font, std::uint32_t codeUnit, RasterisedGlyph& out);

}  // namespace glsurface
