// The table frame put into a window on the X display, side by side: the
// software renderer (draw, then its present step), cairo and Qt (when built)
// drawing into an MIT-SHM image put into a window of their own the same way,
// in each frame scenario, and the OpenGL renderer on llvmpipe (draw and swap)
// redrawing everything. Each frame is timed until the X server has the pixels.
#pragma once

#include <cstdint>

#include "renderer_comparison.h"

namespace glsurface::bench {

struct WindowedFigures {
    bool ok = false;   // false without a display
    bool shm = false;  // peers measured (they need MIT-SHM)
    double openGlMs = 0;
    ScenarioFigures scenarios[kScenarioCount];
};

WindowedFigures compareInWindows(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

// The software renderer's full redraw alone, in a window (0 without one).
double windowedSoftwareFullRedraw(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

}  // namespace glsurface::bench
