// Drawing the batches: one opaque draw for the solid quads, two blending
// passes for the glyph quads.
#include "render/opengl/opengl_renderer.h"

namespace glsurface {

namespace {

GLsizei vertexCount(const FloatArray& positions) { return static_cast<GLsizei>(positions.size() / 2); }

}  // namespace

void OpenGlRenderer::drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) {
    if (!quads.empty()) drawSolidQuads(quads);
    if (!glyphs.empty()) drawGlyphQuads(glyphs);
}

void OpenGlRenderer::drawSolidQuads(const QuadBatch& batch) {
    const GLsizei n = vertexCount(batch.positions);
    glDisable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batch.positions.data());
    glColorPointer(3, GL_FLOAT, 0, batch.colours.data());
    glDrawArrays(GL_QUADS, 0, n);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
}

// The first pass takes each channel's coverage out of the destination, the
// second adds the text colour in by the same coverage.
void OpenGlRenderer::drawGlyphQuads(const GlyphBatch& batch) {
    const GLsizei n = vertexCount(batch.positions);
    glEnable(GL_TEXTURE_2D);
    if (boundTexture_ != atlasTexture_) {
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        boundTexture_ = atlasTexture_;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batch.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, batch.texcoords.data());
    glColorPointer(3, GL_FLOAT, 0, batch.colours.data());

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDrawArrays(GL_QUADS, 0, n);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_QUADS, 0, n);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace glsurface
