// Top-down 32-bit DIB sections: the software frame, each glyph GDI draws,
// and the tests' screen read-back are one of these.
// Only files under src/platform/win32/ (and Windows-only tests) include this.
#pragma once

#include <windows.h>

#include <cstdint>

namespace glsurface::win32 {

// A width by height DIB section of 32-bit pixels, rows from the top, made
// for `dc`; `bits` gets its pixels (width * height, no row padding). Null,
// with `bits` null and nothing left behind, when GDI makes no bitmap or no
// pixels.
HBITMAP createTopDownDib(HDC dc, std::int32_t width, std::int32_t height, void*& bits);

}  // namespace glsurface::win32
