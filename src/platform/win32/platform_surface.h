// What a surface is on Windows: a Win32 window with its device context, a WGL
// rendering context on it, and a memory device context for the GDI fonts. A
// Software surface has the window (none for the probe) but no pixel format
// and no WGL context; its frames are a DIB section copied into the window
// (plain memory for the probe).
// Only files under src/platform/win32/ (and Windows-only tests) include this.
#pragma once

#include <windows.h>

#include "platform/memory_frame.h"
#include "platform/pixel_target.h"
#include "platform/window.h"

namespace glsurface {

struct PlatformFont;  // never defined: a PlatformFont* is an HFONT

struct PlatformSurface {
    SurfaceKind kind = SurfaceKind::OpenGl;
    HWND window = nullptr;      // the surface window (child, or hidden pop-up for a probe)
    HDC windowDC = nullptr;     // held for the surface's life (OpenGl only)
    HGLRC glContext = nullptr;  // on windowDC; holds the atlas texture
    HDC memoryDC = nullptr;     // screen-compatible, for font metrics and glyph drawing
    // Software surfaces only:
    HDC frameDC = nullptr;             // memory device context holding the frame (child windows)
    HBITMAP frameBitmap = nullptr;     // the frame: a top-down 32-bit DIB section, selected into frameDC
    HGDIOBJ frameDCDefault = nullptr;  // frameDC's own bitmap, selected back before the frame is deleted
    PixelTarget frameTarget;           // frameBitmap's pixels
    bool framePresented = false;       // the frame in frameBitmap has been presented: WM_PAINT may repaint it
    MemoryFrame memoryFrame;           // the probe's frame
};

namespace win32 {

inline HFONT toHfont(PlatformFont* font) { return reinterpret_cast<HFONT>(font); }
inline PlatformFont* fromHfont(HFONT font) { return reinterpret_cast<PlatformFont*>(font); }

// The window class of every surface window, registered once per process.
inline constexpr const wchar_t* surfaceWindowClass = L"TesselGLSurface";

// The window procedure of that class.
LRESULT CALLBACK surfaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives a window's device context the pixel format of OpenGl surfaces:
// double-buffered 32-bit RGBA, an 8-bit stencil buffer, no depth buffer.
bool setSurfacePixelFormat(HDC dc);

}  // namespace win32
}  // namespace glsurface
