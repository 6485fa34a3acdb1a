// The record behind a SurfaceHandle: the text context (fonts, atlas, working
// storage, platform surface, renderer) plus the frame's size and state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/frame_damage.h"
#include "platform/window.h"
#include "text/text_context.h"

namespace glsurface {

class StreamReader;

// Where the drawing walk of the current frame is, for drawing ahead before a
// wipe (frame.cpp).
struct FrameWalk {
    const StreamReader* reader = nullptr;  // the walk's reader, past the record being drawn; null: no walk
    bool inBoxText = false;                // that record is a box text
    // Fill-only rectangles before this offset and after the reader were
    // drawn ahead of their turn; the walk skips them.
    std::uint64_t fillsDrawnUntil = 0;
    // A kept frame drawing some rows: per record, the bands it can reach,
    // and per band how many above it are drawn (frame/frame_damage.h);
    // records reaching no drawn band only flush, if they flush. Null: every
    // record draws.
    const std::int32_t* recordBands = nullptr;
    std::size_t recordCount = 0;
    const std::int32_t* drawnBefore = nullptr;
};

struct Surface : TextContext {
    std::int32_t width = 0;   // client size in pixels, at least 1 once the window exists
    std::int32_t height = 0;
    bool shown = false;       // the first frame has been presented
    std::vector<float> polygonPoints;  // a polygon record's points, reused from record to record
    FrameWalk walk;
    FrameDamage damage;  // what the kept frame holds and what the last frame changed (frame/frame_damage.h)
    bool inMemory = false;    // a memory surface: no window, the host reads its frames (gpu_frame_pixels)
    bool frameReady = false;  // a memory surface's last frame is whole and at the surface's size
};

// Sizes from the host: 0 or below becomes 1.
inline std::int32_t atLeastOne(std::int32_t v) { return v < 1 ? 1 : v; }

// Creates the platform objects and the renderer of a surface; false on
// failure (nothing left behind). `child` false: an offscreen probe surface.
// A Software surface's window has no GL context; its renderer draws each
// frame into memory the platform hands it and puts into the window, and
// redraws only what changed (damage.tracking; not for the probe).
bool createSurfaceWindow(Surface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height,
                         bool child, SurfaceKind kind = SurfaceKind::OpenGl);

// A memory surface: no window, frames drawn by the software renderer into
// memory the host reads, redrawing only what changed. Its frame memory is
// made now, so that a size that cannot be had fails here. False on failure
// (nothing left behind; platform::lastSurfaceFailure says why unless the
// frame memory was missing).
bool createMemorySurface(Surface& surface, std::int32_t width, std::int32_t height);

// A memory surface's last frame (empty when it has none), as the host reads it.
PixelTarget memoryFramePixels(Surface& surface);

// Presents the frame drawFrame drew last: only the rows it changed (none
// when nothing did), showing the window with the first frame.
void presentDrawnFrame(Surface& surface);

// Releases the platform objects and fonts in their fixed order, then the
// renderer; leaves no context current.
void releaseSurfaceObjects(Surface& surface);

}  // namespace glsurface
