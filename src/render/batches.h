// Process-wide drawing state, shared by every surface of the process (the
// library is single-threaded by contract): the batches of pending solid and
// glyph quads. Storage only grows, so a steady stream of frames allocates
// nothing here.
//
// Batching rule: fill-only rectangles and box texts are appended here and
// drawn together by flushBatches, solid quads first, then glyph quads. Any
// record that draws at once (a line, a bordered rectangle, a polygon, a
// clipped text, an explicit flush) flushes first, so within one flush all
// rectangles lie beneath all texts and everything lies above what the
// records before the flush drew.
#pragma once

#include <cstdint>

#include "util/float_array.h"

namespace glsurface {

// Four vertices per quad, corners top-left, top-right, bottom-right, bottom-left.
struct QuadBatch {
    FloatArray positions;  // x, y per vertex
    FloatArray colours;    // r, g, b per vertex

    bool empty() const { return positions.empty(); }
    void clear() {
        positions.clear();
        colours.clear();
    }
};

struct GlyphBatch {
    FloatArray positions;  // x, y per vertex
    FloatArray texcoords;  // u, v per vertex (atlas)
    FloatArray colours;    // r, g, b per vertex

    bool empty() const { return positions.empty(); }
    void clear() {
        positions.clear();
        texcoords.clear();
        colours.clear();
    }
};

// Counts of what a surface's frame asked of its renderer, for tests and
// benchmarks; counted above the render seam (flushBatches, the frame's
// records, the atlas), kept per surface and reset by the frame's start.
struct DrawStats {
    std::uint32_t flushes = 0;       // flushBatches calls that drew something
    std::uint32_t drawCalls = 0;     // primitives drawn (a glyph flush is two passes)
    std::uint32_t solidQuads = 0;    // quads drawn from the QuadBatch
    std::uint32_t glyphQuads = 0;    // quads drawn from the GlyphBatch
    std::uint32_t textureBinds = 0;  // atlas binds by flushes
    std::uint32_t atlasUploads = 0;  // glyph bitmaps put into the atlas
    std::uint32_t atlasResets = 0;   // atlas wipes
};

// The process-wide instances, made on first use (the initialisation of a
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

// Empties both batches, keeping their storage.
inline void clearBatches() {
    quadBatch().clear();
    glyphBatch().clear();
}

}  // namespace glsurface
