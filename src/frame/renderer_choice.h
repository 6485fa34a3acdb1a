// Which renderer a new surface gets, from the GLSURFACE_RENDERER variable
// and, when that leaves the choice open, from what the OpenGL is.
#pragma once

#include "platform/window.h"

namespace glsurface {

// "opengl" and "software" (in any letter case) choose that renderer. Unset,
// empty, "auto" and every other value choose automatically: software when
// `isSoftwareGl` says OpenGL is itself a software rasteriser (or there is
// none), else OpenGL. `isSoftwareGl` is called only for an automatic choice;
// a null one counts as answering false.
SurfaceKind chooseRenderer(const char* envValue, bool (*isSoftwareGl)());

// The renderer of this process's surfaces and probes: chooseRenderer with the
// GLSURFACE_RENDERER variable and the platform's answer, decided at the first
// call and kept (so a surface's window never changes kind mid-process).
SurfaceKind processRenderer();

}  // namespace glsurface
