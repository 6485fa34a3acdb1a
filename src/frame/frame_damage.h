// What did not change is not drawn again. A surface that keeps its frames
// (the software renderer's) cuts each frame into bands of kDamageBandRows
// rows and gives every band a 64-bit signature of everything its pixels
// depend on: each record whose pixels can reach the band (bounded
// conservatively), in stream order, and where the flushes fall between them
// (within one flush all fill-only rectangles lie beneath all box texts, so a
// flush moved elsewhere changes a band whose records did not). Together with
// the frame's state (size, background, text mode, the atlas's glyph size
// limit) a band whose signature equals the kept frame's holds the right
// pixels already and is neither drawn nor put.
//
// Odds: each record is hashed once (its bytes, eight at a time, and their
// count through a bijective 64-bit mixer) and its hash is chained into every
// band it reaches through the same mixer, so two different band contents
// collide with a chance of about 2^-64 per band and frame: at 34 bands and
// 240 frames a second, once in some 7 * 10^7 years. A stale band is
// impossible in practice.
// Atlas wipes reorder drawing (the draw-ahead before a wipe) and may give a
// glyph a new bitmap, so a frame that wipes is drawn whole and the next one
// too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/pixel_rect.h"
#include "render/row_runs.h"

namespace glsurface {

constexpr std::int32_t kDamageBandRows = 32;

struct FrameDamage {
    bool tracking = false;  // the surface keeps its frames and redraws only changed bands
    bool valid = false;     // `kept` describes the pixels in the renderer's kept frame
    std::uint64_t keptState = 0;
    std::vector<std::uint64_t> kept;  // per band: the kept frame's signature
    std::vector<std::uint64_t> next;  // per band: this frame's, being summed
    std::vector<std::uint32_t> lastInterval;  // per band: flush interval of its last record this frame, plus 1
    std::uint32_t interval = 0;               // flush intervals begun so far this frame
    // Per record of this frame, in stream order: the first and last band it
    // can reach (first above last: none), for the walk to pass over records
    // that cannot reach the rows drawn.
    std::vector<std::int32_t> recordBands;
    // Per band, and one more: how many bands above it the frame draws, for
    // the walk to tell whether a record reaches any (sized with the bands).
    std::vector<std::int32_t> drawnBefore;
    RowRuns lastRuns;    // the rows the last frame drew and put
    PixelRect lastRows;  // from the first of them to the last (full width; empty: none)
};

// The 64-bit mixer: a bijection, so chaining through it loses nothing.
inline std::uint64_t mixBits(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// A record's bytes, eight at a time through the mixer, with their count.
std::uint64_t hashBytes(const std::uint8_t* bytes, std::size_t count);

// Starts this frame's band signatures for a frame `height` rows tall.
void startBandSignatures(FrameDamage& damage, std::int32_t height);

// Adds a record to every band that rows [top, bottom) (floats, any order of
// magnitude; NaN: every band) reach, after a flush when `flushes` is true
// (before the record draws). `touches` false: it draws nothing itself.
void addRecordToBands(FrameDamage& damage, std::uint64_t recordHash, bool flushes, bool touches, float top,
                      float bottom);

// The rows to draw: each run of bands whose signatures differ from the kept
// frame's (every row when `all`), full width, at most kMostRowRuns runs (more
// are merged across their smallest gaps); then keeps this frame's signatures
// and `state` for the next frame.
RowRuns damagedRows(FrameDamage& damage, std::int32_t width, std::int32_t height, std::uint64_t state, bool all);

// Notes the rows the renderer draws this frame (lastRuns, lastRows) and
// which bands they reach (drawnBefore).
void noteDrawnRows(FrameDamage& damage, const RowRuns& rows, std::int32_t height);

}  // namespace glsurface
