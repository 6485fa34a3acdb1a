// Counts of what the last frame's execution walk asked of OpenGL, for tests
// and benchmarks. Not part of the public API.
#pragma once

#include <cstdint>

namespace glsurface {

struct DrawStats {
    std::uint32_t flushes = 0;          // flushBatches calls that drew something
    std::uint32_t drawCalls = 0;        // glDrawArrays and glBegin/glEnd primitives
    std::uint32_t solidQuads = 0;       // quads drawn from the QuadBatch
    std::uint32_t glyphQuads = 0;       // quads drawn from the GlyphBatch
    std::uint32_t textureBinds = 0;     // glBindTexture calls by flushes
    std::uint32_t atlasUploads = 0;     // glyph sub-image uploads
    std::uint32_t atlasResets = 0;      // atlas wipes
};

// The statistics of the current (or last) frame; reset by beginFrame.
DrawStats& drawStats();

}  // namespace glsurface
