// Writes a rendered frame as an 8-bit RGB PNG (the frame is opaque).
#pragma once

#include <cstdio>

#include "api/offscreen.h"

namespace glsurface::tools {

bool writePngRgb(std::FILE* file, const FrameImage& image);

}  // namespace glsurface::tools
