// The record behind a SurfaceHandle, and the start of every frame.
#pragma once

#include <cstdint>

#include "platform/gl.h"
#include "text/font_table.h"
#include "text/text_scratch.h"

namespace glsurface {

struct PlatformSurface;

struct Surface {
    std::int32_t width = 0;   // client size in pixels, at least 1 once the window exists
    std::int32_t height = 0;
    FontTable fontTable;
    GLuint atlasTexture = 0;  // the glyph atlas; 0 until the first glyph miss
    std::int32_t atlasSize = 0;
    std::int32_t atlasPenX = 0;
    std::int32_t atlasPenY = 0;
    std::int32_t atlasRowHeight = 0;
    GLuint boundTexture = 0;  // last texture this surface bound in the current frame; 0: unknown
    bool powerOfTwoText = false;
    bool shown = false;
    PlatformSurface* platform = nullptr;  // window, drawable, context, font context (OS-specific)
    // The font the last text record resolved to (resolveTextFont), by the bits
    // of its requested size, its weight and the quantisation mode: text
    // records mostly repeat the font of the record before. Entries live as
    // long as the surface, so the pointer stays valid.
    FontEntry* recentFont = nullptr;
    std::uint32_t recentSizeBits = 0;
    std::int32_t recentRasterSize = 0;
    bool recentBold = false;
    bool recentPowerOfTwo = false;
    TextScratch textScratch;  // layout's working storage, kept between records

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Sizes from the host: 0 or below becomes 1.
inline std::int32_t atLeastOne(std::int32_t v) { return v < 1 ? 1 : v; }

// Makes the context current if needed, sets the pixel-exact top-down
// projection and the blend baseline, and clears to `background` (negative:
// white).
void beginFrame(Surface& surface, std::int32_t background);

// Creates the platform objects of a surface; false on failure (nothing left behind).
bool createSurfaceWindow(Surface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height,
                         bool child);

// Releases the platform objects and fonts in their fixed order; leaves no context current.
void releaseSurfaceObjects(Surface& surface);

}  // namespace glsurface
