// The window-and-context half of the platform seam. Each OS implements these
// functions once (src/platform/<os>/); the core sees PlatformSurface only as
// an opaque pointer and never reads its members.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixel_target.h"

namespace glsurface {

struct PlatformSurface;  // per OS: window, drawable, GL context, font context
struct PlatformFont;     // per OS: one font of one raster size and weight

// How a surface's frames are drawn: by OpenGL into the window's drawable, or
// in memory (a PixelTarget) and copied into the window.
enum class SurfaceKind { OpenGl, Software };

namespace platform {

// Creates the surface window and the font context. An OpenGl surface also
// gets a double-buffered RGBA8 drawable with an 8-bit stencil buffer and a
// current OpenGL 1.1 (compatibility) context, with the swap interval from
// TESSELKIT_VSYNC (first character "1" gives 1, anything else 0). A Software
// surface gets neither pixel format nor GL context; its frames come from
// beginSoftwareFrame. `child` true: a hidden child of `parent` at (0, 0) that
// lets pointer input through to the parent. `child` false: an offscreen probe
// surface, no parent, needing no display where the OS allows it (a Software
// probe needs none on any OS). Sizes are at least 1. Returns null on failure
// and leaves nothing behind.
PlatformSurface* createSurfaceWindow(std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child,
                                     SurfaceKind kind = SurfaceKind::OpenGl);

// Why the last createSurfaceWindow on this thread returned null: a short
// static text ("no display", "bad parent window", ...); "" after a success.
const char* lastSurfaceFailure();

// The largest offscreen surface (`child` false) the window system can make,
// per side; INT32_MAX for a side it sets no limit on. False when it cannot
// tell because no offscreen surface can be made.
bool maxOffscreenSurfaceSize(std::int32_t& width, std::int32_t& height);

// Makes the surface's context current on this thread unless it (and its
// drawable) already is. Nothing for a Software surface.
void makeCurrentIfNeeded(PlatformSurface& surface);

// The largest side of a software frame: the largest X window side too.
constexpr std::int32_t kMaxSoftwareFrameSide = 32767;

// The memory to draw a Software surface's next frame into, width by height
// pixels (each raised to 1 and capped at kMaxSoftwareFrameSide). It is
// reallocated, all zero, only when the size changes, and otherwise still
// holds the previous frame; it is handed out only once the window system has
// finished reading that frame from it. Empty (null pixels) for an OpenGl
// surface or when the memory cannot be had.
PixelTarget beginSoftwareFrame(PlatformSurface& surface, std::int32_t width, std::int32_t height);

// The rows of a frame that changed since the last frame: up to
// kMostFrameRuns runs [top, top + height), top to bottom and apart. The
// default is every row; a count of 0 is none.
constexpr int kMostFrameRuns = 8;
struct FrameRows {
    struct Run {
        std::int32_t top = 0;
        std::int32_t height = 0;
    };
    int count = 1;
    Run runs[kMostFrameRuns] = {Run{0, INT32_MAX}};
};

// Presents the frame: an OpenGl surface's back buffer, or a Software
// surface's last beginSoftwareFrame buffer, at the window's top-left corner.
// When `show` is true (first frame) the window is also shown without being
// activated, in whichever order keeps the first frame on screen on this OS.
// A Software surface puts only `rows` of its buffer (none when empty): the
// window holds the rest from earlier frames; after the window system lost
// the window's pixels (an expose) it puts every row. OpenGl ignores `rows`.
void presentFrame(PlatformSurface& surface, bool show, const FrameRows& rows = FrameRows{});

// How many puts of Software frames into windows this process has made (a
// put of no rows is none), for the tests of partial presents.
std::uint64_t softwarePutCount();

// Moves the window to (0, 0) of its parent with the given size (at least 1).
void moveWindow(PlatformSurface& surface, std::int32_t width, std::int32_t height);

// Releases, in this fixed order: makes no context current; the font context;
// the given fonts in the order given (null entries skipped); the GL context
// (with every texture in it) or the software frame buffer; the drawable; the
// window; then the record. Accepts null. Afterwards no context is current on
// this thread.
void releaseSurfaceObjects(PlatformSurface* surface, PlatformFont* const* fonts, std::size_t fontCount);

// Whether this process's OpenGL is itself a software rasteriser, found once
// with a throwaway context of its own (no display needed on Linux) and kept;
// also true when no OpenGL context can be made at all. Safe to call from any
// thread; leaves the calling thread's current context as it was.
bool openGlIsSoftware();

}  // namespace platform
}  // namespace glsurface
