// Process-wide batches of pending solid quads and glyph quads, drawn by
// flushBatches from client-side arrays. Four vertices per quad, corners
// top-left, top-right, bottom-right, bottom-left. Storage only grows, so a
// steady stream of frames allocates nothing here.
#pragma once

#include "util/float_array.h"

namespace glsurface {

struct Surface;

struct QuadBatch {
    FloatArray positions;  // x, y per vertex
    FloatArray colours;    // r, g, b per vertex
};

struct GlyphBatch {
    FloatArray positions;  // x, y per vertex
    FloatArray texcoords;  // u, v per vertex (atlas)
    FloatArray colours;    // r, g, b per vertex
};

// The process-wide batches, made empty on first use (the initialisation of a
// function-local static is safe under concurrent first use). Inline, since
// every text record asks for them.
inline QuadBatch& quadBatch() {
    static QuadBatch batch;
    return batch;
}

inline GlyphBatch& glyphBatch() {
    static GlyphBatch batch;
    return batch;
}

// Empties all five arrays, keeping their storage.
void clearBatches();

// Draws pending solid quads (opaque), then pending glyph quads in two
// per-channel blending passes; no GL call when both are empty.
void flushBatches(Surface& surface);

}  // namespace glsurface
