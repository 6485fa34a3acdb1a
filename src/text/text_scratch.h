// Working storage of the text records of one surface, kept from record to
// record so that laying out text allocates nothing once warm.
#pragma once

#include <cstdint>
#include <vector>

#include "text/glyph_cache.h"

namespace glsurface {

struct TextScratch {
    std::vector<std::uint16_t> units;  // the working text (clipped text, and box text after a wipe)
    std::vector<const Glyph*> glyphs;  // a box text's glyphs, looked up once
    std::vector<float> prefix;         // prefix[i]: advances of units [0, i), summed left to right
};

}  // namespace glsurface
