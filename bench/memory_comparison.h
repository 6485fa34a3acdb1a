// Memory surfaces (gpu_attach_memory) through the exported functions, beside
// the software renderer's headless frame and gpu_render_image, at one frame
// size: what a host without a parent window pays per table frame.
#pragma once

#include <cstdint>

#include "alloc_counter.h"
#include "frame_scenarios.h"

namespace glsurface::bench {

struct MemoryFigures {
    bool ok = false;
    double headlessMs = 0;         // software renderer, headless surface, whole frame (interleaved with `whole`)
    double renderImageMs = 0;      // gpu_render_image of the steady frame, per call
    double scenarioMs[kScenarioCount] = {};  // memory surface: gpu_render, then gpu_frame_pixels and gpu_frame_damage
    AllocationCounts steady;       // worst of 10 identical frames of the memory surface
    AllocationCounts whole;        // worst of 10 whole redraws of it
    bool sameAsRenderImage = false;  // the memory surface's frame equals gpu_render_image's, byte for byte
};

MemoryFigures compareMemorySurface(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

}  // namespace glsurface::bench
