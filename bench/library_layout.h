// Where the library puts each character of a stream's text records: the pen
// x of every code unit it lays out, by the library's own text-box plan (insets,
// shortening with U+2026, centring, baseline) and its own glyph advances. The
// cairo frame draws its glyphs at these positions, so both draw the same layout.
#pragma once

#include <cstdint>
#include <vector>

#include "util/numeric.h"

namespace glsurface {
struct Surface;
}

namespace glsurface::bench {

struct PlacedUnit {
    std::uint16_t unit;
    float penX;
};

struct PlacedRun {
    float fontSize = 0;
    bool bold = false;
    float baselineY = 0;
    Rgb colour{0, 0, 0};
    bool clipped = false;              // a clipped text record
    float clip[4] = {0, 0, 0, 0};      // x, y, width, height
    std::vector<PlacedUnit> units;
};

// One run per text record, in stream order. Needs the surface's context
// current (lookups may rasterise).
std::vector<PlacedRun> layoutTextRuns(Surface& surface, const std::uint8_t* stream, std::uint64_t length);

}  // namespace glsurface::bench
