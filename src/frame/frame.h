// One frame of a command stream: begin (clear), the glyph pre-pass, the
// drawing walk. Presenting or reading the frame back is the caller's.
#pragma once

#include <cstdint>

namespace glsurface {

struct Surface;

// Starts the frame: resets the statistics and clears to `background`
// (negative: white).
void beginFrame(Surface& surface, std::int32_t background);

// Resolves the fonts of every text record and looks up each code unit (and the
// ellipsis for box texts) so that rasterising and atlas uploads happen before
// anything is drawn. Reads nothing when length is 0.
void prepareGlyphs(Surface& surface, const std::uint8_t* stream, std::uint64_t length);

// Draws every record, then flushes the batches once more.
void executeCommands(Surface& surface, const std::uint8_t* stream, std::uint64_t length);

// After a frame that threw part-way: empties the batches and turns the
// scissor off, so the surface draws its next frame as if this one had not
// begun. Allocates nothing.
void abandonFrame(Surface& surface) noexcept;

// The whole frame: beginFrame, prepareGlyphs, executeCommands. A surface
// that keeps its frames (damage.tracking) draws only the rows that changed
// and leaves them in surface.damage.lastRows; otherwise lastRows is all.
void drawFrame(Surface& surface, const std::uint8_t* stream, std::uint64_t length, std::int32_t background);

}  // namespace glsurface
