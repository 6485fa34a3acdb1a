// The FreeType faces shaped text is measured in: the reference faces of the
// two weights and the fallback faces, all at kReferenceEm pixels, with the
// same fallback decisions the font seam draws code units with. Implemented
// with the fonts (fonts_freetype.cpp); used by the shaping engine.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/fonts.h"

namespace glsurface::x11 {

// The face `id` names for the weight (kOwnFace: the weight's own reference
// face), its size at kReferenceEm active; null when it cannot be opened. A
// fallback face may be closed by a later call that opens another: hold a
// reference (FT_Reference_Face) to keep it.
FT_Face shapingFace(bool bold, ShapedFaceId id);

// The face that shapes `codePoint`: kOwnFace when the weight's face has it or
// no font does, else the fallback face the font seam would pick for it.
ShapedFaceId shapingFaceFor(bool bold, std::uint32_t codePoint);

}  // namespace glsurface::x11
