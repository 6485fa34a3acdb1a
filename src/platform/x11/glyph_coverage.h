// Reading a rendered FreeType bitmap: where its ink lies, and copying that
// part into the padded RGB coverage image that the glyph atlas takes.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace glsurface::x11 {

// Width of the bitmap in pixels (an LCD bitmap has three bytes per pixel).
std::uint32_t bitmapPixelWidth(const FT_Bitmap& bitmap);

// The smallest rectangle of the bitmap's pixels holding all non-zero
// coverage, in pixels from its top-left corner. The LCD renderer pads its
// bitmaps for the filter, so their outer columns (and, at tiny sizes, rows)
// may be empty. All zero when nothing is covered or the pixel mode is one
// that copyCoverage cannot read.
struct InkBox {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
};
InkBox inkExtent(const FT_Bitmap& bitmap);

// Writes the coverage of the bitmap's `ink` rectangle into `rgb` (`width` by
// `height` texels of red, green, blue, rows top to bottom, tightly packed)
// with the rectangle's upper-left pixel at texel (1, 1). Whatever would fall
// on or past the one-texel margin is left out, as are texels not covered.
// False for a pixel mode it cannot read.
bool copyCoverage(const FT_Bitmap& bitmap, const InkBox& ink, std::int32_t width, std::int32_t height,
                  std::uint8_t* rgb);

}  // namespace glsurface::x11
