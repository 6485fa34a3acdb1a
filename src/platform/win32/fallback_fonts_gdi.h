// Which installed font draws a code unit that the face "Segoe UI" lacks on
// Windows: first the fonts the registry links to the face
// (FontLink\SystemLink), then the installed families that have it, in the
// order GDI lists them. The families' character ranges are read once per
// process, at the first code unit the face lacks; the answer is kept per code
// unit, "none" too.
#pragma once

#include <cstdint>

namespace glsurface::win32 {

// The face name of the font to draw `codeUnit` with, or null when no font
// has it (the face's own missing glyph then stands). Valid for the life of
// the process. Only UTF-16 code units (up to 0xFFFF) have one.
const wchar_t* fallbackFaceName(std::uint32_t codeUnit);

// Seconds the scan of the installed families took; 0 before it is made.
double fallbackScanSeconds();

}  // namespace glsurface::win32
