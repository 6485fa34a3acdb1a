// The table frame headless at one frame size: the software renderer, cairo
// and Qt (when built) in each frame scenario, the OpenGL renderer's full
// redraw, and what a steady software frame allocates.
#pragma once

#include <cstdint>

#include "alloc_counter.h"
#include "frame_scenarios.h"
#include "peer_frames.h"

namespace glsurface::bench {

// ms per frame of one scenario; 0 for a peer that was not built.
struct ScenarioFigures {
    double softwareMs = 0;
    double peerMs[kPeerCount] = {};
};

struct RendererFigures {
    bool ok = false;
    std::int32_t width = 0, height = 0;
    std::uint32_t glyphs = 0;
    double openGlMs = 0;  // llvmpipe, glFinish included, full redraw
    ScenarioFigures scenarios[kScenarioCount];
    AllocationCounts softwareAllocations;  // worst of 10 steady full redraws
    std::uint64_t differingPixels = 0;     // software against OpenGL
};

// Interleaved rounds of `frames` frames each after `warmup` frames.
RendererFigures compareRenderers(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

// The software renderer's full redraw alone (no peers), headless: for runs
// with a thread count set in the environment.
double softwareFullRedraw(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

}  // namespace glsurface::bench
