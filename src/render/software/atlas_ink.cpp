/*
 * Keeps an open-addressing table of ink boxes keyed by each bitmap's top-left texel: add kills the
 * entries a new bitmap overlaps and inserts its box, and find probes for an exact-size match. Dead
 * slots count toward the cap and are never reused, so an empty slot always ends a probe.
 */
#include "render/software/atlas_ink.h"

#include <algorithm>

namespace glsurface {

namespace {

std::size_t slotOf(std::uint32_t key) {
    // Multiplies the key, keeps its top bits and masks them to the table's slots.
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> 20) & (AtlasInk::kSlots - 1);
}

}  // namespace

void AtlasInk::reset(std::int32_t edge) {
    edge_ = edge;
    slots_.assign(kSlots, Entry{});
    taken_ = 0;
}

void AtlasInk::clear() {
    std::fill(slots_.begin(), slots_.end(), Entry{});
    taken_ = 0;
}

bool AtlasInk::keyOf(std::int32_t x, std::int32_t y, std::uint32_t& key) const {
    // The +1 keeps 0 for empty slots; a key reaching kDead is refused.
    const std::uint64_t k = std::uint64_t(std::uint32_t(y)) * std::uint64_t(std::uint32_t(edge_)) + std::uint32_t(x) + 1u;
    if (x < 0 || y < 0 || x >= edge_ || y >= edge_ || k >= kDead) return false;
    key = static_cast<std::uint32_t>(k);
    return true;
}

void AtlasInk::add(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const std::uint8_t* rgb) {
    if (slots_.empty() || width <= 0 || height <= 0) return;
    // Whatever this bitmap overwrites is no longer known.
    const std::uint32_t edge = static_cast<std::uint32_t>(edge_);
    // Entries are killed even when the new bitmap gets none. A re-upload at the same corner kills
    // the old entry, so find skips it and reaches the new one.
    for (Entry& e : slots_) {
        if (e.key == 0 || e.key == kDead) continue;
        const std::int64_t ex = (e.key - 1u) % edge, ey = (e.key - 1u) / edge;
        if (ex < std::int64_t{x} + width && x < ex + e.width && ey < std::int64_t{y} + height && y < ey + e.height)
            e.key = kDead;
    }
    std::uint32_t key = 0;
    if (taken_ >= kMostEntries || !keyOf(x, y, key)) return;
    // Starts inverted (left = width, top = height) so that min and max shrink it; ink in columns 3
    // to 6 and rows 2 to 4 ends as {3, 2, 7, 5}.
    InkBox ink{width, height, 0, 0};
    for (std::int32_t j = 0; j < height; ++j) {
        const std::uint8_t* row = rgb + static_cast<std::size_t>(j) * static_cast<std::size_t>(width) * 3u;
        std::int32_t first = width, last = -1;
        for (std::int32_t i = 0; i < width; ++i) {
            if ((row[3 * i] | row[3 * i + 1] | row[3 * i + 2]) == 0) continue;
            if (first == width) first = i;
            last = i;
        }
        if (last < 0) continue;
        ink.left = std::min(ink.left, first);
        ink.right = std::max(ink.right, last + 1);
        ink.top = std::min(ink.top, j);
        ink.bottom = j + 1;
    }
    if (ink.right <= ink.left) ink = InkBox{};
    std::size_t s = slotOf(key);
    while (slots_[s].key != 0) s = (s + 1) & (kSlots - 1);
    slots_[s] = Entry{key, width, height, ink};
    ++taken_;
}

bool AtlasInk::find(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, InkBox& ink) const {
    std::uint32_t key = 0;
    if (slots_.empty() || !keyOf(x, y, key)) return false;
    for (std::size_t s = slotOf(key);; s = (s + 1) & (kSlots - 1)) {
        const Entry& e = slots_[s];
        if (e.key == 0) return false;
        if (e.key == key) {
            // Same corner but another size means the quad is not this bitmap's rectangle.
            if (e.width != width || e.height != height) return false;
            ink = e.ink;
            return true;
        }
    }
}

}  // namespace glsurface
