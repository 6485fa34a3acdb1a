// A glyph quad of the batch as the software renderer draws it, decoded once
// per flush: which pixels it covers and where its coverage comes from.
#pragma once

#include <cstdint>

#include "render/pixel_rect.h"
#include "render/software/glyph_blend.h"

namespace glsurface {

struct GlyphQuad {
    PixelRect box;       // covered pixels, clipped to the frame and scissor (inside the frame)
    PixelRect ink;       // the part of box whose texels may be nonzero (atlas_ink.h); box when not known
    bool atRasterSize;   // texel per pixel; otherwise filtered
    std::int32_t texX = 0, texY = 0;  // atRasterSize: texel of pixel (x0, y0)
    std::int32_t x0 = 0, y0 = 0;
    const float* positions = nullptr;  // filtered: the batch's vertex data
    const float* texcoords = nullptr;
    const float* colours = nullptr;
    SecondPassColour colour{GlyphColour{}};
};

// Rows of the frame drawn together: a flush's solid quads and both glyph
// passes run over one band of rows before the next, so the band's pixels
// are still in cache. Each pixel still sees every first pass of the batch
// before any second pass, in batch order, as in the GL path. Bands are also
// what the two threads share out.
constexpr std::int32_t kGlyphBandRows = 32;

// The pass argument of the row blends: 0 the first, 1 the second, or both
// over each pixel in turn.
constexpr int kBothPasses = 2;

}  // namespace glsurface
