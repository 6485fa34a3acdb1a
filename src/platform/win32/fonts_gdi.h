// The GDI fonts that fonts_gdi.cpp keeps for the process, for the shaping
// engine (shaping_uniscribe.cpp), which shapes with the same fonts the font
// seam measures with.
#pragma once

#include <windows.h>

#include "platform/win32/platform_surface.h"

namespace glsurface::win32 {

// The reference font of the weight (em height kReferenceEm): created on first
// need, shared by every surface, never deleted. Null when GDI fails.
HFONT referenceFont(bool bold);

// The process's font of fallback face `face` (fallbackFaceName's answer) at
// LOGFONTW height `height` and weight `weight`. At most a few are kept (least
// recently used deleted first), so one must not stay selected into a device
// context past the call that asked for it. Null when GDI fails.
HFONT fallbackFont(const wchar_t* face, LONG height, LONG weight);

// Selects `font` into the surface's memory context unless it is selected
// already.
void selectFont(PlatformSurface& surface, HFONT font);

}  // namespace glsurface::win32
