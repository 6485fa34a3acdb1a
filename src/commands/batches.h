// Process-wide batches of pending solid quads and glyph quads, drawn by
// flushBatches from client-side arrays. Four vertices per quad, corners
// top-left, top-right, bottom-right, bottom-left. Storage only grows, so a
// steady stream of frames allocates nothing here.
#pragma once

#include <vector>

namespace glsurface {

struct Surface;

struct QuadBatch {
    std::vector<float> positions;  // x, y per vertex
    std::vector<float> colours;    // r, g, b per vertex
};

struct GlyphBatch {
    std::vector<float> positions;  // x, y per vertex
    std::vector<float> texcoords;  // u, v per vertex (atlas)
    std::vector<float> colours;    // r, g, b per vertex
};

QuadBatch& quadBatch();
GlyphBatch& glyphBatch();

// Empties all five arrays, keeping their storage.
void clearBatches();

// Draws pending solid quads (opaque), then pending glyph quads in two
// per-channel blending passes; no GL call when both are empty.
void flushBatches(Surface& surface);

}  // namespace glsurface
