// The font half of the platform seam: what the font table and the glyph
// rasteriser need of the OS font renderer. Every call works on the font
// context of one surface and names the font it works with: no call depends
// on which font an earlier one used. The reference fonts (kReferenceEm) are
// process-wide.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace glsurface {

// Em height, in pixels, of the reference fonts that advances are measured in
// (so that an advance does not depend on the raster size).
constexpr std::int32_t kReferenceEm = 512;

struct FontMetrics {
    std::int32_t ascent = 0;   // whole pixels above the baseline at the raster size
    std::int32_t descent = 0;  // whole pixels below the baseline
};

// Geometry of one character at the raster size, y counted upwards. The ink
// box is the smallest box around what is drawn.
struct GlyphMetrics {
    std::uint32_t inkWidth = 0;       // ink box width, pixels
    std::uint32_t inkHeight = 0;      // ink box height
    std::int32_t inkLeft = 0;         // ink box's left edge relative to the pen
    std::int32_t inkTop = 0;          // its top edge relative to the baseline (positive above it)
    std::int16_t rasterAdvance = 0;   // advance in the raster font, whole pixels
};

// Which face a glyph index of shaped text (platform/shaping.h) belongs to:
// kOwnFace is the font's own face of its weight; any other value names a
// fallback face, numbered by the platform per weight for the life of the
// process.
using ShapedFaceId = std::uint16_t;
constexpr ShapedFaceId kOwnFace = 0;

namespace platform {

// Creates the font of the face "Segoe UI" (or what the OS substitutes) at an
// em height of `rasterSize` pixels in regular or bold weight and reads its
// metrics. May return null (then metrics stay 0); the caller keeps whatever
// comes back.
PlatformFont* createFont(PlatformSurface& surface, std::int32_t rasterSize, bool bold, FontMetrics& metrics);

// Releases a font createFont made, before the surface goes (the surface
// releases the fonts it is given itself). Accepts null.
void releaseFont(PlatformSurface& surface, PlatformFont* font);

// Reads the metrics of one UTF-16 code unit in `font`. False when the
// renderer has no metrics for it. `largestEdge` is the largest bitmap side,
// in texels, the caller can ever place: a renderer that measures the ink by
// drawing draws nothing wider or higher than that plus its margin, and
// estimates larger glyphs from their outlines instead (their ink box then
// exceeds `largestEdge`), so this stays cheap for any raster size, however
// large.
bool glyphMetrics(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
                  GlyphMetrics& metrics);

// Width in pixels of `codeUnit` in the process-wide reference font of the
// weight at an em height of kReferenceEm pixels (created on first need, never
// released). False on failure.
bool referenceAdvance(PlatformSurface& surface, bool bold, std::uint32_t codeUnit, std::int32_t& width);

// Draws `codeUnit` white on black into `rgb`, `width` by `height` texels of
// three bytes (red, green, blue coverage), rows top to bottom, tightly packed,
// with the ink box's upper-left corner at texel (1, 1). `metrics` are the
// ones glyphMetrics returned for the same font, code unit and `largestEdge`;
// width and height are the ink box plus 2. False when no bitmap could be
// made (always for a glyph larger than `largestEdge`).
bool drawGlyph(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
               const GlyphMetrics& metrics, std::int32_t width, std::int32_t height, std::uint8_t* rgb);

// glyphMetrics for a glyph given by its index in `face` (kOwnFace: the
// font's own face of its weight, else a fallback face shapeText named), at
// the font's raster size. False when the face or the glyph is unknown.
bool glyphIndexMetrics(PlatformSurface& surface, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                       std::int32_t largestEdge, GlyphMetrics& metrics);

// drawGlyph for a glyph given by its index in `face`, with the metrics
// glyphIndexMetrics returned for the same font, face, index and `largestEdge`.
bool drawGlyphIndex(PlatformSurface& surface, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                    std::int32_t largestEdge, const GlyphMetrics& metrics, std::int32_t width, std::int32_t height,
                    std::uint8_t* rgb);

}  // namespace platform
}  // namespace glsurface
