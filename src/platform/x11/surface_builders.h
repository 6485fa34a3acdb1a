// The kinds of Linux surface. Each fills in the record step by step and
// returns false at the first failing step, leaving in the record everything
// made so far for releaseSurfaceObjects to take down. On true an OpenGL
// surface's new context is current on the calling thread.
#pragma once

#include <cstdint>

#include "platform/x11/platform_surface.h"

namespace glsurface::x11 {

// An EGL pbuffer of width by height on a display that needs no window system.
bool buildHeadlessSurface(PlatformSurface& surface, std::int32_t width, std::int32_t height);

// An unmapped, input-transparent child window of the X window `parent` at
// (0, 0) with an EGL window surface on it and the swap interval set.
bool buildChildSurface(PlatformSurface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height);

// The same child window with no EGL, for frames drawn in memory: a 24-bit
// TrueColor visual and a graphics context to put images with.
bool buildSoftwareChildSurface(PlatformSurface& surface, std::uintptr_t parent, std::int32_t width,
                               std::int32_t height);

// Records why building failed (a static text, for lastSurfaceFailure) and
// returns false, so a failing step reads `return failed("...")`.
bool failed(const char* why);

// A window dimension as X takes it: 1 to 32767.
inline unsigned int xWindowSize(std::int32_t v) {
    return v < 1 ? 1u : v > 32767 ? 32767u : static_cast<unsigned int>(v);
}

}  // namespace glsurface::x11
