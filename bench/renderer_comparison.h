// The table frame through both renderers and cairo at one frame size: ms per
// steady frame of each, and what a steady software frame allocates.
#pragma once

#include <cstdint>

#include "alloc_counter.h"

namespace glsurface::bench {

struct RendererFigures {
    bool ok = false;
    std::int32_t width = 0, height = 0;
    std::uint32_t glyphs = 0;
    double cairoMs = 0;        // 0 without cairo
    double openGlMs = 0;       // llvmpipe, glFinish included
    double softwareMs = 0;     // SoftwareRenderer into its own buffer (threads as it picks them)
    double softwareOneThreadMs = 0;   // the same, every band on one thread
    double softwareTwoThreadsMs = 0;  // the same, bands shared by two threads
    AllocationCounts softwareAllocations;  // worst of 10 steady frames
    std::uint64_t differingPixels = 0;     // software against OpenGL
};

// Interleaved rounds of `frames` frames each after `warmup` frames.
RendererFigures compareRenderers(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

}  // namespace glsurface::bench
