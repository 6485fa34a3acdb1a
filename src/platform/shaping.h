// The shaping half of the platform seam: what the text layer needs to draw a
// text record that asks to be shaped. The platform's engine splits the UTF-16
// text (surrogate pairs joined) into runs by bidirectional level, script and
// face, picks each run's face (the surface's own face of the weight, or the
// fallback face the font seam would draw a character the face lacks with),
// shapes the runs and hands back the glyphs in visual order. The text layer
// caches the result, shortens it, lays it out and rasterises its glyphs by
// index (fonts.h: glyphIndexMetrics, drawGlyphIndex) into the atlas.
//
// What the text layer relies on, whichever engine shapes:
// - A glyph's cluster is the logical index of the first UTF-16 unit of its
//   cluster; a cluster holds whole characters (never half a surrogate pair)
//   and a mark goes with its base. Every unit belongs to exactly one cluster
//   and every cluster has at least one glyph, so cutting the text at a
//   cluster start keeps exactly the glyphs whose cluster lies before it.
// - Advances and offsets are measured in the reference font of the face at
//   kReferenceEm pixels, rounded to whole pixels there, and given per pixel
//   of font size (as referenceAdvance's advances are), so a shaped width does
//   not depend on the raster size. Offsets move the glyph from its pen
//   position, y counted upwards.
// - The paragraph direction is that of the first strong character (left to
//   right when there is none).
// - A lone surrogate, and a character no face has, is the face's missing
//   glyph (glyph 0 of face 0).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fonts.h"

namespace glsurface {

struct ShapedGlyph {
    std::uint32_t glyphIndex = 0;  // in `face`
    ShapedFaceId face = kOwnFace;
    std::uint32_t cluster = 0;     // logical index of the first UTF-16 unit of its cluster
    float advance = 0.0f;          // per pixel of font size
    float offsetX = 0.0f;          // from the pen, per pixel of font size
    float offsetY = 0.0f;          // upwards from the baseline, per pixel of font size
};

// The most glyphs an engine may make of `count` units; a text that would need
// more is not shaped (shapeText fails).
constexpr std::uint64_t maxShapedGlyphs(std::uint32_t count) { return std::uint64_t{4} * count + 16; }

struct ShapedLine {
    // Visual order, left to right. The engine clears it and appends (the
    // caller keeps one line as working storage, so a warm line allocates
    // nothing); never more than maxShapedGlyphs(count).
    std::vector<ShapedGlyph> glyphs;
    bool rightToLeft = false;  // the paragraph's direction
};

namespace platform {

// Shapes `count` UTF-16 units of the regular or bold face into `line`. False
// when the platform has no shaping engine or the engine failed: the caller
// then draws the text unshaped. Process-wide state of the engine (reference
// faces, fallback choices) is shared with the font seam; single-threaded by
// the library's contract.
bool shapeText(PlatformSurface& surface, bool bold, const std::uint16_t* units, std::uint32_t count,
               ShapedLine& line);

}  // namespace platform
}  // namespace glsurface
