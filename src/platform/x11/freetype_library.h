// FreeType library instances whose lifetime is counted by reference: each
// face opened on one takes a reference (FT_Reference_Library) and gives it
// back when closed, so a surface can drop its library before its fonts.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace glsurface::x11 {

// A library with the default font drivers and the default LCD filter, one
// reference held by the caller (give it back with FT_Done_Library). Null on
// failure.
FT_Library newFreeTypeLibrary();

}  // namespace glsurface::x11
