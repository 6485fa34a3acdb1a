// The one way the core reaches OpenGL 1.1. On Windows the system GL header
// wants two macros from windows.h; we define just those so the core never
// pulls in windows.h.
#pragma once

#if defined(_WIN32)
#  ifndef APIENTRY
#    define APIENTRY __stdcall
#  endif
#  ifndef WINGDIAPI
#    define WINGDIAPI __declspec(dllimport)
#  endif
#endif

#include <GL/gl.h>
