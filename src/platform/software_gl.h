// Telling a software OpenGL rasteriser by the renderer string it reports.
#pragma once

#include <cctype>
#include <cstring>

namespace glsurface {

// True when GL_RENDERER names a rasteriser that runs on the CPU: Mesa's
// llvmpipe, softpipe and swrast ("Software Rasterizer"), Windows' own
// "GDI Generic", and the Direct3D WARP device. A missing string counts as
// software too: nothing says there is a GPU behind it.
inline bool rendererNameIsSoftware(const char* name) {
    if (!name) return true;
    static const char* const kSoftwareNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                 "gdi generic", "microsoft basic render driver"};
    for (const char* wanted : kSoftwareNames) {
        const std::size_t n = std::strlen(wanted);
        for (const char* p = name; *p; ++p) {
            std::size_t i = 0;
            while (i < n && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == wanted[i]) ++i;
            if (i == n) return true;
        }
    }
    return false;
}

}  // namespace glsurface
