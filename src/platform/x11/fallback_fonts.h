// Which installed font draws a code unit that the face for "Segoe UI" lacks:
// the first font of fontconfig's sorted list for that face (same weight)
// whose character set has it. The list is made once per weight per process;
// the answer is kept per weight and code unit, "none" too, so each code unit
// costs fontconfig's character-set lookups once.
#pragma once

#include <cstdint>

#include "platform/x11/font_files.h"

namespace glsurface::x11 {

// The file to draw `codeUnit` from, or null when no font of the list has it
// (the face's own missing glyph then stands). The pointer stays valid for the
// life of the process. Only UTF-16 code units (up to 0xFFFF) have one; a lone
// surrogate half has none.
const FontFile* fallbackFile(bool bold, std::uint32_t codeUnit);

// The same decision for any Unicode code point (shaped text, where surrogate
// pairs are joined): the position of the file in the weight's list, or -1
// when no font has it (and for surrogates and values beyond U+10FFFF).
std::int32_t fallbackIndex(bool bold, std::uint32_t codePoint);

// The file at `index` of the weight's list (a value fallbackIndex gave);
// null for any other index. Valid for the life of the process.
const FontFile* fallbackFileAt(bool bold, std::int32_t index);

// Seconds fontconfig took to sort the list of the weight; 0 while the list
// has not been made.
double fallbackSortSeconds(bool bold);

}  // namespace glsurface::x11
