// Records the OpenGL calls of one frame, with copies of the client arrays
// each draw reads, and replays them: the least GL work the frame needs, as a
// minimal loop would issue it, for comparison with the library's own frame.
// Works by link-time wrapping (-Wl,--wrap) of the GL entry points the library
// calls while drawing; see GLSURFACE_BENCH_WRAPPED_GL in bench/CMakeLists.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/gl.h"

namespace glsurface::bench {

enum class GlOp : std::uint8_t {
    Viewport, MatrixMode, LoadIdentity, Ortho, Enable, Disable, BlendFunc, ClearColor, Clear,
    EnableClientState, DisableClientState, VertexPointer, ColorPointer, TexCoordPointer, DrawArrays,
    TexEnvi, BindTexture, Color3fv, LineWidth, Begin, End, Vertex2f, Scissor, ColorMask, StencilFunc,
    StencilOp, Other,  // a texture upload: traced, not replayed
};

struct GlCall {
    GlOp op = GlOp::Other;
    GLenum e[3] = {0, 0, 0};
    GLint i[4] = {0, 0, 0, 0};
    GLfloat f[4] = {0, 0, 0, 0};
    GLdouble d[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t array = -1;  // copied client array of a pointer call
};

struct GlRecording {
    std::vector<GlCall> calls;
    std::vector<std::vector<GLfloat>> arrays;
    std::size_t unreplayable = 0;  // calls of kind Other
};

void startGlRecording();
GlRecording stopGlRecording();

// Issues the recorded calls straight to OpenGL.
void replayGl(const GlRecording& recording);

// Writes the recorded calls as text, one per line: the operation, its
// arguments (floats as bit patterns) and a hash of each copied client array,
// so that two recordings of the same frame compare with diff.
void writeGlTrace(std::FILE* out, const GlRecording& recording);

}  // namespace glsurface::bench
