#include "frame/renderer_choice.h"

#include <cctype>
#include <cstdlib>

#include "platform/window.h"

namespace glsurface {

namespace {

bool equalsIgnoringCase(const char* value, const char* lowerCase) {
    for (; *value && *lowerCase; ++value, ++lowerCase) {
        if (std::tolower(static_cast<unsigned char>(*value)) != *lowerCase) return false;
    }
    return *value == '\0' && *lowerCase == '\0';
}

}  // namespace

SurfaceKind chooseRenderer(const char* envValue, bool (*isSoftwareGl)()) {
    if (envValue && equalsIgnoringCase(envValue, "opengl")) return SurfaceKind::OpenGl;
    if (envValue && equalsIgnoringCase(envValue, "software")) return SurfaceKind::Software;
    // Automatic. A GPU draws the many small quads of a frame better than the
    // CPU does; a CPU rasteriser behind OpenGL only adds the GL overhead.
    return isSoftwareGl && isSoftwareGl() ? SurfaceKind::Software : SurfaceKind::OpenGl;
}

SurfaceKind processRenderer() {
    static const SurfaceKind kind = chooseRenderer(std::getenv("GLSURFACE_RENDERER"), platform::openGlIsSoftware);
    return kind;
}

}  // namespace glsurface
