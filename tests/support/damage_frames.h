// Sequences of frames for the tests of kept frames (frame/frame_damage.h):
// a small table with lines, a polygon, a clipped text, a bordered rectangle
// and fills laid over texts, each frame an edit of the one before, chosen
// by a seeded generator: a cell's text or colour (or two far apart), a text taller than its
// box, a line, the polygon, the
// clipped text, a fill over a text with and without a flush between them,
// texts large enough to wipe the atlas in the middle of the frame (and
// enough of them to shrink glyphs for the next frame), more font sizes than
// the font table holds, a resize, the text mode, the background, or nothing at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glsurface::test {

struct DamageFrame {
    std::vector<std::uint8_t> stream;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t background = 0;
    bool powerOfTwoText = false;
    std::string edit;  // what changed since the frame before
};

std::vector<DamageFrame> damageSequence(std::uint32_t seed, int frames);

// Pixels read in PixelOrder::Bgra, 0xRRGGBB apiece.
inline std::uint32_t rgbAt(const std::vector<std::uint8_t>& bgra, int width, int x, int y) {
    const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

}  // namespace glsurface::test
