// The table frame put into a window on the X display, side by side: the
// software renderer (draw, then XShmPutImage), cairo drawing into an MIT-SHM
// image put into a window the same way, and the OpenGL renderer on llvmpipe
// (draw and swap). Each frame is timed until the X server has the pixels.
#pragma once

#include <cstdint>

namespace glsurface::bench {

struct WindowedFigures {
    bool ok = false;          // false without a display
    double cairoMs = 0;       // 0 without cairo or MIT-SHM
    double softwareMs = 0;            // threads as the renderer picks them
    double softwareOneThreadMs = 0;   // every band on one thread
    double softwareTwoThreadsMs = 0;  // bands shared by two threads
    double openGlMs = 0;
};

WindowedFigures compareInWindows(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup);

}  // namespace glsurface::bench
