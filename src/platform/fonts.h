// The font half of the platform seam: what the font table and the glyph
// rasteriser need of the OS font renderer. Every call works on the font
// context of one surface; the reference fonts (kReferenceEm) are process-wide.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace glsurface {

// Edge of every surface's square glyph atlas, in texels: no glyph bitmap
// larger than this less one free texel is ever drawn, so the font renderers
// need not make one.
constexpr std::int32_t kAtlasEdge = 1024;

// Em height, in pixels, of the reference fonts that advances are measured in
// (so that an advance does not depend on the raster size).
constexpr std::int32_t kReferenceEm = 512;

struct FontMetrics {
    std::int32_t ascent = 0;   // whole pixels above the baseline at the raster size
    std::int32_t descent = 0;  // whole pixels below the baseline
};

// Geometry of one character at the raster size, y counted upwards.
struct GlyphMetrics {
    std::uint32_t blackBoxX = 0;  // width of the smallest box around the drawn character
    std::uint32_t blackBoxY = 0;  // its height
    std::int32_t originX = 0;     // box's upper-left corner relative to the pen on the baseline
    std::int32_t originY = 0;     // (positive y is above the baseline)
    std::int16_t cellIncX = 0;    // advance in the raster font, whole pixels
};

namespace platform {

// Creates the font of the face "Segoe UI" (or what the OS substitutes) at an
// em height of `rasterSize` pixels in regular or bold weight, makes it the
// current font of the surface's font context and reads its metrics. May
// return null (then metrics stay 0); the caller keeps whatever comes back.
PlatformFont* createFont(PlatformSurface& surface, std::int32_t rasterSize, bool bold, FontMetrics& metrics);

// Releases a font createFont made, before the surface goes (the surface
// releases the fonts it is given itself). Accepts null. Afterwards the
// surface has no current font until the next call that names one.
void releaseFont(PlatformSurface& surface, PlatformFont* font);

// Makes `font` current and reads the metrics of one UTF-16 code unit. False
// when the renderer has no metrics for it. Must stay cheap for any raster
// size, however large.
bool glyphMetrics(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, GlyphMetrics& metrics);

// Width in pixels of `codeUnit` in the process-wide reference font of the
// weight at an em height of kReferenceEm pixels (created on first need, never
// released). False on failure. Afterwards `current` is the current font again.
bool referenceAdvance(PlatformSurface& surface, bool bold, std::uint32_t codeUnit, PlatformFont* current,
                      std::int32_t& width);

// Draws `codeUnit` white on black into `rgb`, `width` by `height` texels of
// three bytes (red, green, blue coverage), rows top to bottom, tightly packed,
// with the black box's upper-left corner at texel (1, 1). `metrics` are the
// ones glyphMetrics returned for the same font and code unit; width and height
// are the black box plus 2. False when no bitmap could be made.
bool drawGlyph(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, const GlyphMetrics& metrics,
               std::int32_t width, std::int32_t height, std::uint8_t* rgb);

}  // namespace platform
}  // namespace glsurface
