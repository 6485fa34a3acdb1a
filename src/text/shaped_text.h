// Shaped texts of a surface: what the platform's engine made of a text
// (platform/shaping.h), with what the box layout needs to shorten it, kept
// across frames so a table that shows the same texts frame after frame
// shapes each once. Keyed by the text and its weight: a shaped line is
// measured at the reference em, so it serves every font size.
//
// Bounded: at most kMaxShapedTexts texts and about kShapedTextBytes of
// storage, the least recently used going first; a text larger than the whole
// budget is shaped into working storage and not kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/shaping.h"
#include "stream/records.h"
#include "text/glyph_cache.h"

namespace glsurface {

struct TextContext;

constexpr std::size_t kMaxShapedTexts = 1024;
constexpr std::size_t kShapedTextBytes = std::size_t{4} << 20;

struct ShapedText {
    bool shaped = false;       // false: the engine could not shape it (draw it unshaped)
    bool rightToLeft = false;  // the paragraph's direction
    std::vector<ShapedGlyph> glyphs;  // visual order
    // prefix[i]: advances, per pixel of font size, of the glyphs whose
    // cluster starts before unit i (count + 1 values, summed in logical order).
    std::vector<float> prefix;
    // cut[i]: the text may be cut before unit i (a cluster starts there, or
    // i is 0 or count).
    std::vector<std::uint8_t> cut;

    // Each glyph's entry in the glyph cache of the font the line was last
    // drawn with (layout.cpp): valid while resolvedFont is that font and
    // neither an atlas wipe nor a font eviction happened since, so a steady
    // frame draws a shaped line without a lookup per glyph. Its storage is
    // reserved when the line is shaped.
    mutable std::vector<const Glyph*> resolved;
    mutable const void* resolvedFont = nullptr;
    mutable std::uint64_t resolvedResets = 0;
    mutable std::uint64_t resolvedEvictions = 0;

    // The key, and the entry's place in the cache.
    std::vector<std::uint16_t> units;
    bool bold = false;
    std::uint64_t hash = 0;
    std::uint64_t lastUse = 0;
    bool used = false;
};

// Where a text of the stream was last found: the pre-pass and the drawing
// walk look up the same texts at the same addresses, so the second lookup
// (and the next frame's, when the host reuses its buffer) compares the text
// with the entry instead of hashing it. Valid while no text was evicted.
struct ShapedTextMemo {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t slot = 0;
    std::uint64_t evictions = 0;
};
constexpr std::size_t kShapedTextMemoSlots = 1024;

struct ShapedTextCache {
    std::array<ShapedTextMemo, kShapedTextMemoSlots> memo{};
    std::vector<ShapedText> entries;                      // kMaxShapedTexts slots, made at first use
    std::unordered_map<std::uint64_t, std::uint32_t> slotOf;  // hash to slot
    std::uint64_t clock = 0;
    std::size_t bytes = 0;        // storage the kept texts hold
    ShapedText oversized;         // the last text too large to keep
    ShapedLine line;              // the engine's working line
    std::vector<float> unitAdvance;
    std::vector<std::uint16_t> missUnits;  // a missed text's units, for the engine
    // Counts for the benchmarks.
    std::uint64_t shapedCount = 0;  // texts shaped (cache misses)
    std::uint64_t evictions = 0;
};

// The shaped form of `count` units (host order) in the weight: from the
// cache, or shaped now. Valid until the next call on the surface.
const ShapedText& shapeUnits(TextContext& text, bool bold, const std::uint16_t* units, std::uint32_t count);

// The same for a text of the stream.
const ShapedText& shapeRun(TextContext& text, bool bold, const TextRun& run);

// Bytes the surface's shaped texts hold (kept texts, the oversized one and
// working storage).
std::size_t shapedTextBytes(const TextContext& text);

}  // namespace glsurface
