// Which implementation of the render seam draws a frame.
#pragma once

namespace glsurface {

enum class RendererKind {
    OpenGl,    // fixed-function OpenGL into the platform surface
    Software,  // SoftwareRenderer, into a pixel buffer in memory
};

}  // namespace glsurface
