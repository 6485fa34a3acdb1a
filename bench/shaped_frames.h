// Shaped text against plain text in the table frame: the same frame with bit
// 2 set in every text record, drawn steady on a surface of either kind (full
// redraws), the cold cost of shaping each distinct text, the memory the
// shaping cache holds, and allocations in a steady shaped frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "alloc_counter.h"
#include "platform/window.h"

namespace glsurface::bench {

// The stream with bit 2 set in the flags of every text record.
std::vector<std::uint8_t> withShapedTexts(std::vector<std::uint8_t> stream);

struct ShapedFigures {
    bool ok = false;
    double plainMs = 0;    // steady full redraw, ms per frame
    double shapedMs = 0;
    AllocationCounts shapedAllocations;  // worst of 10 steady shaped frames
    std::size_t distinctTexts = 0;
    double coldUsPerText = 0;       // shaping each distinct text once, engine already warm
    double firstUseUsPerText = 0;   // the same on the process's first shaping (faces opened)
    std::size_t cacheBytes = 0;     // the surface's shaping cache after steady frames
    std::size_t indexedGlyphs = 0;  // glyphs cached by index
};

// On a headless surface of `kind`, width by height. firstUseUsPerText
// includes opening the engine's faces only when nothing shaped before in the
// process.
ShapedFigures compareShaped(SurfaceKind kind, std::int32_t width, std::int32_t height, int rounds, int frames,
                            int warmup);

}  // namespace glsurface::bench
