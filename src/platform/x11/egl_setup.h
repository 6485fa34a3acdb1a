// EGL displays, configs and contexts for the surfaces: one display per
// platform, initialised once and kept for the process (other surfaces may be
// using it), and the framebuffer and context that the drawing code needs.
#pragma once

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace glsurface::x11 {

// An initialised display that needs no window system: Mesa's surfaceless
// platform, else the first EGL device. EGL_NO_DISPLAY when neither works.
EGLDisplay headlessEglDisplay();

// An initialised EGL display on the X connection `display` (which is always
// the library's one shared connection). EGL_NO_DISPLAY on failure.
EGLDisplay x11EglDisplay(::Display* display);

// A config with 8-bit red, green, blue and alpha, an 8-bit stencil buffer, no
// multisampling, rendering with desktop OpenGL to `surfaceType` surfaces.
// With an X connection `x`, a config whose X visual has depth `visualDepth`
// is preferred. Null when there is none.
EGLConfig chooseConfig(EGLDisplay display, EGLint surfaceType, ::Display* x, int visualDepth);

// The X visual that a config renders into; false when the server has none.
bool visualOfConfig(::Display* x, EGLDisplay display, EGLConfig config, XVisualInfo& out);

// A desktop OpenGL context of the default (compatibility) profile for
// `config`, made with the OpenGL API bound. EGL_NO_CONTEXT on failure.
EGLContext createGlContext(EGLDisplay display, EGLConfig config);

// Leaves no EGL context current on the calling thread, whichever display it
// came from.
void releaseCurrentContext();

}  // namespace glsurface::x11
