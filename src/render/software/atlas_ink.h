// Where each glyph bitmap of the atlas has ink: the rows and columns with a
// nonzero coverage byte, found once when the bitmap is uploaded. A texel of
// zero coverage leaves its pixel as it is in both blending passes, so a
// quad's pixels outside its ink box need no blending, and two quads whose
// ink boxes do not meet cannot meet anywhere (then both passes of each run
// in one sweep). Bitmaps carry a blank margin, and neighbouring glyphs'
// quads overlap there; their ink boxes mostly do not.
//
// Boxes are kept per bitmap, found by the texel of its top-left corner (a
// glyph quad at raster size starts at the corner of its bitmap), in a table
// of fixed size made with the atlas: nothing is allocated per frame. A quad
// without an entry (a full table, a bitmap that another upload has since
// overlapped, a quad that is not its bitmap's exact rectangle) counts as
// inked everywhere, which is always safe: only slower.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glsurface {

// A bitmap's ink relative to its top-left texel: columns [left, right), rows
// [top, bottom); empty when it has no ink.
struct InkBox {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class AtlasInk {
public:
    // Empties the table for an atlas `edge` texels square (all zero).
    void reset(std::int32_t edge);
    // Forgets every bitmap (the atlas is zero again).
    void clear();
    // A bitmap of width by height texels (rows top first, RGB bytes tightly
    // packed) placed with its top-left texel at (x, y), inside the atlas.
    void add(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const std::uint8_t* rgb);
    // The ink of the texels [x, x + width) by [y, y + height) when they are
    // exactly one bitmap's; false when that is not known (assume ink
    // everywhere).
    bool find(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, InkBox& ink) const;

    // Slots of the table, and how many may be taken before further bitmaps
    // go without an entry (linear probing stays short below it).
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::size_t kMostEntries = kSlots * 3 / 4;

private:
    struct Entry {
        std::uint32_t key = 0;  // y * edge + x + 1; 0 empty; kDead: overlapped since (keeps probe chains)
        std::int32_t width = 0, height = 0;
        InkBox ink;
    };
    static constexpr std::uint32_t kDead = 0xFFFFFFFFu;
    bool keyOf(std::int32_t x, std::int32_t y, std::uint32_t& key) const;

    std::vector<Entry> slots_;  // kSlots once the atlas exists
    std::size_t taken_ = 0;     // slots not empty (dead ones included)
    std::int32_t edge_ = 0;
};

}  // namespace glsurface
