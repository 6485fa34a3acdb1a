// The window-and-context half of the platform seam. Each OS implements these
// functions once (src/platform/<os>/); the core sees PlatformSurface only as
// an opaque pointer and never reads its members.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glsurface {

struct PlatformSurface;  // per OS: window, drawable, GL context, font context
struct PlatformFont;     // per OS: one font of one raster size and weight

namespace platform {

// Creates the surface window with a double-buffered RGBA8 drawable that has
// an 8-bit stencil buffer, a current OpenGL 1.1 (compatibility) context and
// the font context. `child` true: a hidden child of `parent` at (0, 0).
// `child` false: a hidden offscreen probe surface, no parent, needing no
// display where the OS allows it. Sizes are at least 1. Returns null on
// failure and leaves nothing behind. Sets the swap interval from
// TESSELKIT_VSYNC (first character "1" gives 1, anything else 0).
PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child);

// The largest offscreen surface (`child` false) the window system can make,
// per side; INT32_MAX for a side it sets no limit on. False when it cannot
// tell because no offscreen surface can be made.
bool maxOffscreenSurfaceSize(std::int32_t& width, std::int32_t& height);

// Makes the surface's context current on this thread unless it (and its
// drawable) already is.
void makeCurrentIfNeeded(PlatformSurface& surface);

// Presents the frame drawn into the back buffer. When `show` is true (first
// frame) the window is also shown without being activated, in whichever order
// keeps the first frame on screen on this OS.
void presentFrame(PlatformSurface& surface, bool show);

// Moves the window to (0, 0) of its parent with the given size (at least 1).
void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height);

// Releases, in this fixed order: makes no context current; the font context;
// the given fonts in the order given (null entries skipped); the GL context
// (with every texture in it); the drawable; the window; then the record.
// Accepts null. Afterwards no context is current on this thread.
void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount);

}  // namespace platform
}  // namespace glsurface
