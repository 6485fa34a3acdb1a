// The two walks over a frame's command stream.
#pragma once

#include <cstdint>

namespace glsurface {

struct Surface;

// Resolves the fonts of every text record and looks up each code unit (and the
// ellipsis for box texts) so that rasterising and atlas uploads happen before
// anything is drawn. Reads nothing when length is 0.
void prepareGlyphs(Surface& surface, const std::uint8_t* stream, std::uint64_t length);

// Draws every record, then flushes the batches once more.
void executeCommands(Surface& surface, const std::uint8_t* stream, std::uint64_t length);

}  // namespace glsurface
