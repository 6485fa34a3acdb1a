// What a surface is on Linux: an X11 child window with an EGL window surface,
// or a headless EGL pbuffer for the probe, plus the FreeType font context. A
// Software surface has the child window (or, for the probe, nothing) and a
// frame in memory instead of EGL.
// Only files under src/platform/x11/ include this.
#pragma once

#include <EGL/egl.h>
#include <X11/Xlib.h>

#include "platform/window.h"
#include "platform/x11/software_frame.h"

namespace glsurface {

namespace x11 {
struct FontContext;  // fonts_freetype.cpp: the surface's FreeType library and faces
}
struct PlatformFont; // fonts_freetype.cpp: one face at one raster size and weight

struct PlatformSurface {
    SurfaceKind kind = SurfaceKind::OpenGl;
    ::Display* display = nullptr;            // shared process-wide connection (not owned)
    ::Window window = 0;                     // the surface window (0 for the headless probe)
    ::Colormap colormap = 0;                 // for the window's visual, owned by the surface
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;  // X11 or surfaceless platform display
    EGLSurface eglSurface = EGL_NO_SURFACE;  // window surface or pbuffer
    EGLContext eglContext = EGL_NO_CONTEXT;
    x11::FontContext* fontContext = nullptr;     // the "memory device context" of the fonts
    // Software surfaces only:
    ::Visual* visual = nullptr;              // the child window's 24-bit TrueColor visual (not owned)
    ::GC gc = nullptr;                       // for putting frames into the window
    bool offerSharedMemory = false;          // try MIT-SHM for the frame (decided at creation)
    x11::SoftwareFrame frame;
};

namespace x11 {

// Font context life, implemented with the fonts (fonts_freetype.cpp) and
// called by the window code at creation and in the fixed release order.
FontContext* createFontContext();
void releaseFontContext(FontContext* context);
void deleteFont(PlatformFont* font);

}  // namespace x11
}  // namespace glsurface
