/*
 * Records fixed-function OpenGL calls made through linker-wrapped entry points into a GlRecording.
 * The recording can then be printed as a trace or replayed through the real functions. Each
 * wrapper appends a GlCall with its arguments while recording is set, and always forwards to the
 * real call. A client-array pointer is only remembered when it is set. Its floats are copied at
 * the first draw that reads it, because only then is the vertex count known. startGlRecording
 * resets all state; stopGlRecording moves the recording out.
 */
#include "gl_recorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The real entry points behind the wrapped names.
extern "C" {
void __real_glViewport(GLint, GLint, GLsizei, GLsizei);
void __real_glMatrixMode(GLenum);
void __real_glLoadIdentity();
void __real_glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
void __real_glEnable(GLenum);
void __real_glDisable(GLenum);
void __real_glBlendFunc(GLenum, GLenum);
void __real_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glClear(GLbitfield);
void __real_glEnableClientState(GLenum);
void __real_glDisableClientState(GLenum);
void __real_glVertexPointer(GLint, GLenum, GLsizei, const void*);
void __real_glColorPointer(GLint, GLenum, GLsizei, const void*);
void __real_glTexCoordPointer(GLint, GLenum, GLsizei, const void*);
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glTexEnvi(GLenum, GLenum, GLint);
void __real_glBindTexture(GLenum, GLuint);
void __real_glColor3fv(const GLfloat*);
void __real_glLineWidth(GLfloat);
void __real_glBegin(GLenum);
void __real_glEnd();
void __real_glVertex2f(GLfloat, GLfloat);
void __real_glScissor(GLint, GLint, GLsizei, GLsizei);
void __real_glColorMask(GLboolean, GLboolean, GLboolean, GLboolean);
void __real_glStencilFunc(GLenum, GLint, GLuint);
void __real_glStencilOp(GLenum, GLenum, GLenum);
void __real_glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
}

namespace glsurface::bench {

namespace {

// Which client array a pointer call sets: vertex, colour, texcoord.
enum ArrayKind { kVertex, kColour, kTexcoord, kArrayKinds };

// Per-kind client-array state since recording started. call is the recording index of the latest
// pointer call, or -1 before any pointer call.
struct ArrayState {
    bool enabled = false;
    GLint size = 0;
    const GLfloat* live = nullptr;  // the library's pointer
    std::int64_t call = -1;         // index of the pointer call in the recording
};

// File-level state shared by every wrapper and helper. recording decides whether a wrapper
// records.
bool recording = false;
GlRecording current;
ArrayState arrays[kArrayKinds];

// Other client states map to -1: they are still recorded, but no array is tracked for them.
int arrayKind(GLenum clientState) {
    switch (clientState) {
        case GL_VERTEX_ARRAY: return kVertex;
        case GL_COLOR_ARRAY: return kColour;
        case GL_TEXTURE_COORD_ARRAY: return kTexcoord;
        default: return -1;
    }
}

// The returned reference is valid only until the next push_back, so every caller fills it in right
// away.
GlCall& add(GlOp op) {
    current.calls.push_back(GlCall{});
    current.calls.back().op = op;
    return current.calls.back();
}

// Aborts for anything other than float arrays with stride 0, because copyArrays copies contiguous
// floats and replay passes GL_FLOAT with stride 0. A new pointer call replaces this kind's live
// pointer and call index.
void recordPointer(GlOp op, int kind, GLint size, GLenum type, GLsizei stride, const void* p) {
    if (type != GL_FLOAT || stride != 0) {
        std::fprintf(stderr, "gl recorder: only tightly packed float arrays are recorded\n");
        std::abort();
    }
    GlCall& c = add(op);
    c.i[0] = size;
    arrays[kind].size = size;
    arrays[kind].live = static_cast<const GLfloat*>(p);
    arrays[kind].call = static_cast<std::int64_t>(current.calls.size() - 1);
}

// A draw reads the enabled arrays: copy each once per pointer call.
void copyArrays(GLint first, GLsizei count) {
    // Copies from the array's start through vertex first + count. n is (first + count) * size
    // floats, so first 0, count 6 and size 2 copy 12 floats.
    for (ArrayState& a : arrays) {
        if (!a.enabled || a.call < 0) continue;
        GlCall& pointerCall = current.calls[static_cast<std::size_t>(a.call)];
        // An earlier draw already copied this pointer call's data, and later draws reuse that
        // copy.
        if (pointerCall.array >= 0) continue;
        const std::size_t n = static_cast<std::size_t>(first + count) * static_cast<std::size_t>(a.size);
        current.arrays.emplace_back(a.live, a.live + n);
        pointerCall.array = static_cast<std::int32_t>(current.arrays.size() - 1);
    }
}

// Null when no draw copied the array for this pointer call.
const GLfloat* arrayOf(const GlRecording& r, const GlCall& c) {
    return c.array >= 0 ? r.arrays[static_cast<std::size_t>(c.array)].data() : nullptr;
}

}  // namespace

// Also clears array state, so pointers set before this start are never attached to the new
// recording.
void startGlRecording() {
    current = GlRecording{};
    for (ArrayState& a : arrays) a = ArrayState{};
    recording = true;
}

GlRecording stopGlRecording() {
    recording = false;
    return std::move(current);
}

// Prints one line per call with every field. Floats are printed as hex bit patterns so traces
// compare exactly. A copied array is shown as its length and a hash of its contents.
void writeGlTrace(std::FILE* out, const GlRecording& r) {
    auto bits = [](GLfloat f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    for (const GlCall& c : r.calls) {
        std::fprintf(out, "%d e=%x,%x,%x i=%d,%d,%d,%d f=%08x,%08x,%08x,%08x d=%g,%g,%g,%g,%g,%g", int(c.op), c.e[0],
                     c.e[1], c.e[2], c.i[0], c.i[1], c.i[2], c.i[3], bits(c.f[0]), bits(c.f[1]), bits(c.f[2]),
                     bits(c.f[3]), c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]);
        if (c.array >= 0) {
            // FNV-1a over the array's bit patterns.
            std::uint64_t h = 1469598103934665603ull;
            for (GLfloat f : r.arrays[static_cast<std::size_t>(c.array)]) h = (h ^ bits(f)) * 1099511628211ull;
            std::fprintf(out, " array=%zu:%016llx", r.arrays[static_cast<std::size_t>(c.array)].size(),
                         static_cast<unsigned long long>(h));
        }
        std::fputc('\n', out);
    }
}

// Replays the calls in order through the __real_ functions, so replay bypasses the wrappers and
// does not record again. Pointer calls get the recording's own copies, so r must stay alive until
// the replayed draws are done. Other calls are skipped.
void replayGl(const GlRecording& r) {
    for (const GlCall& c : r.calls) {
        switch (c.op) {
            case GlOp::Viewport: __real_glViewport(c.i[0], c.i[1], c.i[2], c.i[3]); break;
            case GlOp::MatrixMode: __real_glMatrixMode(c.e[0]); break;
            case GlOp::LoadIdentity: __real_glLoadIdentity(); break;
            case GlOp::Ortho: __real_glOrtho(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]); break;
            case GlOp::Enable: __real_glEnable(c.e[0]); break;
            case GlOp::Disable: __real_glDisable(c.e[0]); break;
            case GlOp::BlendFunc: __real_glBlendFunc(c.e[0], c.e[1]); break;
            case GlOp::ClearColor: __real_glClearColor(c.f[0], c.f[1], c.f[2], c.f[3]); break;
            case GlOp::Clear: __real_glClear(c.e[0]); break;
            case GlOp::EnableClientState: __real_glEnableClientState(c.e[0]); break;
            case GlOp::DisableClientState: __real_glDisableClientState(c.e[0]); break;
            case GlOp::VertexPointer: __real_glVertexPointer(c.i[0], GL_FLOAT, 0, arrayOf(r, c)); break;
            case GlOp::ColorPointer: __real_glColorPointer(c.i[0], GL_FLOAT, 0, arrayOf(r, c)); break;
            case GlOp::TexCoordPointer: __real_glTexCoordPointer(c.i[0], GL_FLOAT, 0, arrayOf(r, c)); break;
            case GlOp::DrawArrays: __real_glDrawArrays(c.e[0], c.i[0], c.i[1]); break;
            case GlOp::TexEnvi: __real_glTexEnvi(c.e[0], c.e[1], c.i[0]); break;
            case GlOp::BindTexture: __real_glBindTexture(c.e[0], static_cast<GLuint>(c.i[0])); break;
            // c.f has room for the three floats that glColor3fv reads.
            case GlOp::Color3fv: __real_glColor3fv(c.f); break;
            case GlOp::LineWidth: __real_glLineWidth(c.f[0]); break;
            case GlOp::Begin: __real_glBegin(c.e[0]); break;
            case GlOp::End: __real_glEnd(); break;
            case GlOp::Vertex2f: __real_glVertex2f(c.f[0], c.f[1]); break;
            case GlOp::Scissor: __real_glScissor(c.i[0], c.i[1], c.i[2], c.i[3]); break;
            case GlOp::ColorMask:
                __real_glColorMask(GLboolean(c.i[0]), GLboolean(c.i[1]), GLboolean(c.i[2]), GLboolean(c.i[3]));
                break;
            case GlOp::StencilFunc: __real_glStencilFunc(c.e[0], c.i[0], static_cast<GLuint>(c.i[1])); break;
            case GlOp::StencilOp: __real_glStencilOp(c.e[0], c.e[1], c.e[2]); break;
            case GlOp::Other: break;
        }
    }
}

}  // namespace glsurface::bench

using glsurface::bench::GlOp;
using glsurface::bench::add;
using glsurface::bench::recording;

// ---- the wrappers: record when asked, always forward ----------------------
extern "C" {
// Each wrapper records before it forwards. Forwarding happens whether or not recording is set.
void __wrap_glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (recording) {
        auto& c = add(GlOp::Viewport);
        c.i[0] = x, c.i[1] = y, c.i[2] = w, c.i[3] = h;
    }
    __real_glViewport(x, y, w, h);
}
void __wrap_glMatrixMode(GLenum m) {
    if (recording) add(GlOp::MatrixMode).e[0] = m;
    __real_glMatrixMode(m);
}
void __wrap_glLoadIdentity() {
    if (recording) add(GlOp::LoadIdentity);
    __real_glLoadIdentity();
}
void __wrap_glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    if (recording) {
        auto& c = add(GlOp::Ortho);
        c.d[0] = l, c.d[1] = r, c.d[2] = b, c.d[3] = t, c.d[4] = n, c.d[5] = f;
    }
    __real_glOrtho(l, r, b, t, n, f);
}
void __wrap_glEnable(GLenum cap) {
    if (recording) add(GlOp::Enable).e[0] = cap;
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap) {
    if (recording) add(GlOp::Disable).e[0] = cap;
    __real_glDisable(cap);
}
void __wrap_glBlendFunc(GLenum s, GLenum d) {
    if (recording) {
        auto& c = add(GlOp::BlendFunc);
        c.e[0] = s, c.e[1] = d;
    }
    __real_glBlendFunc(s, d);
}
void __wrap_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    if (recording) {
        auto& c = add(GlOp::ClearColor);
        c.f[0] = r, c.f[1] = g, c.f[2] = b, c.f[3] = a;
    }
    __real_glClearColor(r, g, b, a);
}
void __wrap_glClear(GLbitfield mask) {
    if (recording) add(GlOp::Clear).e[0] = mask;
    __real_glClear(mask);
}
// Tracking enabled lets copyArrays know which arrays a later draw reads.
void __wrap_glEnableClientState(GLenum s) {
    if (recording) {
        add(GlOp::EnableClientState).e[0] = s;
        const int kind = glsurface::bench::arrayKind(s);
        if (kind >= 0) glsurface::bench::arrays[kind].enabled = true;
    }
    __real_glEnableClientState(s);
}
void __wrap_glDisableClientState(GLenum s) {
    if (recording) {
        add(GlOp::DisableClientState).e[0] = s;
        const int kind = glsurface::bench::arrayKind(s);
        if (kind >= 0) glsurface::bench::arrays[kind].enabled = false;
    }
    __real_glDisableClientState(s);
}
void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    if (recording) glsurface::bench::recordPointer(GlOp::VertexPointer, glsurface::bench::kVertex, size, type, stride, p);
    __real_glVertexPointer(size, type, stride, p);
}
void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    if (recording) glsurface::bench::recordPointer(GlOp::ColorPointer, glsurface::bench::kColour, size, type, stride, p);
    __real_glColorPointer(size, type, stride, p);
}
void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
    if (recording)
        glsurface::bench::recordPointer(GlOp::TexCoordPointer, glsurface::bench::kTexcoord, size, type, stride, p);
    __real_glTexCoordPointer(size, type, stride, p);
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (recording) {
        // The copy happens before the real draw, while the live pointers still hold the data that
        // this draw uses.
        glsurface::bench::copyArrays(first, count);
        auto& c = add(GlOp::DrawArrays);
        c.e[0] = mode, c.i[0] = first, c.i[1] = count;
    }
    __real_glDrawArrays(mode, first, count);
}
void __wrap_glTexEnvi(GLenum target, GLenum name, GLint v) {
    if (recording) {
        auto& c = add(GlOp::TexEnvi);
        c.e[0] = target, c.e[1] = name, c.i[0] = v;
    }
    __real_glTexEnvi(target, name, v);
}
void __wrap_glBindTexture(GLenum target, GLuint t) {
    if (recording) {
        auto& c = add(GlOp::BindTexture);
        c.e[0] = target, c.i[0] = static_cast<GLint>(t);
    }
    __real_glBindTexture(target, t);
}
void __wrap_glColor3fv(const GLfloat* v) {
    if (recording) {
        auto& c = add(GlOp::Color3fv);
        // Only the three floats that glColor3fv reads are stored.
        c.f[0] = v[0], c.f[1] = v[1], c.f[2] = v[2];
    }
    __real_glColor3fv(v);
}
void __wrap_glLineWidth(GLfloat w) {
    if (recording) add(GlOp::LineWidth).f[0] = w;
    __real_glLineWidth(w);
}
void __wrap_glBegin(GLenum mode) {
    if (recording) add(GlOp::Begin).e[0] = mode;
    __real_glBegin(mode);
}
void __wrap_glEnd() {
    if (recording) add(GlOp::End);
    __real_glEnd();
}
void __wrap_glVertex2f(GLfloat x, GLfloat y) {
    if (recording) {
        auto& c = add(GlOp::Vertex2f);
        c.f[0] = x, c.f[1] = y;
    }
    __real_glVertex2f(x, y);
}
void __wrap_glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (recording) {
        auto& c = add(GlOp::Scissor);
        c.i[0] = x, c.i[1] = y, c.i[2] = w, c.i[3] = h;
    }
    __real_glScissor(x, y, w, h);
}
void __wrap_glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    if (recording) {
        auto& c = add(GlOp::ColorMask);
        // GLboolean values are stored in the integer slots and converted back on replay.
        c.i[0] = r, c.i[1] = g, c.i[2] = b, c.i[3] = a;
    }
    __real_glColorMask(r, g, b, a);
}
void __wrap_glStencilFunc(GLenum f, GLint ref, GLuint mask) {
    if (recording) {
        auto& c = add(GlOp::StencilFunc);
        c.e[0] = f, c.i[0] = ref, c.i[1] = static_cast<GLint>(mask);
    }
    __real_glStencilFunc(f, ref, mask);
}
void __wrap_glStencilOp(GLenum a, GLenum b, GLenum c3) {
    if (recording) {
        auto& c = add(GlOp::StencilOp);
        c.e[0] = a, c.e[1] = b, c.e[2] = c3;
    }
    __real_glStencilOp(a, b, c3);
}
// Uploads cannot be replayed from a recording (the replay skips them); a
// steady frame has none. Their arguments are kept for the trace.
void __wrap_glTexSubImage2D(GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
                            const void* p) {
    if (recording) {
        // Counts the calls that replay cannot reproduce. Sizes and formats are kept for the trace,
        // but the pixel data is not.
        ++glsurface::bench::current.unreplayable;
        auto& c = add(GlOp::Other);
        c.e[0] = t, c.e[1] = f, c.e[2] = ty;
        c.i[0] = x, c.i[1] = y, c.i[2] = w, c.i[3] = h;
    }
    __real_glTexSubImage2D(t, l, x, y, w, h, f, ty, p);
}
void __wrap_glTexImage2D(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                         const void* p) {
    if (recording) {
        ++glsurface::bench::current.unreplayable;
        auto& c = add(GlOp::Other);
        c.e[0] = t, c.e[1] = f, c.e[2] = ty;
        c.i[0] = i, c.i[1] = b, c.i[2] = w, c.i[3] = h;
    }
    __real_glTexImage2D(t, l, i, w, h, b, f, ty, p);
}
}
