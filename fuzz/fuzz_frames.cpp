// Runs arbitrary streams as successive frames of one long-lived offscreen
// surface, as a host's frames run: fonts, glyph caches and the atlas carry
// over from input to input, so atlas wipes and cache hits after wipes are
// reached, and many more inputs run per second than with a fresh surface
// each. The first input byte picks the options as in fuzz_render, and its
// bit 2 which of two long-lived surfaces draws: the OpenGL or the software
// renderer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frame/frame.h"
#include "frame/surface.h"

namespace {

glsurface::Surface* makeSurface(glsurface::SurfaceKind kind) {
    auto* made = new glsurface::Surface;
    if (!glsurface::createSurfaceWindow(*made, 0, 64, 64, false, kind)) std::abort();
    return made;
}

glsurface::Surface& surface(bool software) {
    static glsurface::Surface* openGl = makeSurface(glsurface::SurfaceKind::OpenGl);
    static glsurface::Surface* memory = makeSurface(glsurface::SurfaceKind::Software);
    return software ? *memory : *openGl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    glsurface::Surface& s = surface((data[0] & 4u) != 0);
    s.powerOfTwoText = (data[0] & 1u) != 0;
    glsurface::drawFrame(s, data + 1, size - 1, (data[0] & 2u) != 0 ? -1 : 0);
    std::uint8_t pixel[4];
    s.renderer->readPixels(0, 0, 1, 1, pixel, 4, glsurface::PixelOrder::Rgba);  // waits until the frame is drawn
    return 0;
}
