// What a surface is on Windows: a Win32 window with its device context, a WGL
// rendering context on it, and a memory device context for the GDI fonts.
// Only files under src/platform/win32/ (and Windows-only tests) include this.
#pragma once

#include <windows.h>

namespace glsurface {

struct PlatformFont;  // never defined: a PlatformFont* is an HFONT

struct PlatformSurface {
    HWND window = nullptr;      // the surface window (child, or hidden pop-up for a probe)
    HDC windowDC = nullptr;     // held for the surface's life
    HGLRC glContext = nullptr;  // on windowDC; holds the atlas texture
    HDC memoryDC = nullptr;     // screen-compatible, for font metrics and glyph drawing
};

inline HFONT toHfont(PlatformFont* font) { return reinterpret_cast<HFONT>(font); }
inline PlatformFont* fromHfont(HFONT font) { return reinterpret_cast<PlatformFont*>(font); }

// The window class of every surface window, registered once per process.
inline constexpr const wchar_t* surfaceWindowClass = L"TesselGLSurface";

// The window procedure of that class.
LRESULT CALLBACK surfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace glsurface
