// Which installed font draws a code unit that the face "Segoe UI" lacks on
// Windows: first the fonts the registry links to the face
// (FontLink\SystemLink), then the installed families that have it, in the
// order GDI lists them. The families' character ranges are read once per
// process, at the first code unit the face lacks; the answer is kept per code
// unit, "none" too. Shaped text asks for whole code points: the ranges beyond
// U+FFFF are read from a family's character map when a code point there is
// first asked for.
#pragma once

#include <cstdint>

namespace glsurface::win32 {

// The face name of the font to draw `codeUnit` with, or null when no font
// has it (the face's own missing glyph then stands). Valid for the life of
// the process. Only UTF-16 code units (up to 0xFFFF) have one.
const wchar_t* fallbackFaceName(std::uint32_t codeUnit);

// The same decision for a code point (up to U+10FFFF) as a number: 0 when no
// font has it, else the fallback face's number (1 up), fixed for the life of
// the process. Surrogate code points have none.
std::uint16_t fallbackFaceNumber(std::uint32_t codePoint);

// The face name of a number fallbackFaceNumber gave; null for 0 or a number
// it never gave.
const wchar_t* fallbackFaceNameOf(std::uint16_t number);

// Seconds the scan of the installed families took; 0 before it is made.
double fallbackScanSeconds();

}  // namespace glsurface::win32
