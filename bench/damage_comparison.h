// Kept frames on the software renderer: the table frame drawn whole every
// frame, the same frame again (nothing changed), one cell's text colour
// toggled, and a scroll by one row (every band changes), headless or in a
// window on the X display (draw and put), beside cairo's whole frame.
#pragma once

#include <cstdint>

namespace glsurface::bench {

struct KeptFrameFigures {
    bool ok = false;
    double cairoMs = 0;       // headless: cairo's frame; in a window: 0 (taken from section 8)
    double fullMs = 0;        // every frame drawn (and put) whole
    double identicalMs = 0;   // the same frame again
    double oneCellMs = 0;     // one cell's colour toggled each frame
    double scrollMs = 0;      // scrolled by one row each frame
    std::int32_t oneCellRows = 0;  // rows drawn for the changed cell
};

KeptFrameFigures compareKeptFrames(std::int32_t width, std::int32_t height, bool windowed, int rounds, int frames,
                                   int warmup);

}  // namespace glsurface::bench
