/*
 * Draws the pending quad batches as client-side vertex arrays and counts the work in the frame
 * statistics. flushBatches draws solid quads first, then glyph quads, so text lands above fills
 * batched in the same span. Each flush empties the arrays it drew, and every GL state it changes
 * (blend enable, blend function, texturing, client arrays) is put back to the baseline that
 * beginFrame sets.
 */
#include "commands/batches.h"

#include "api/surface.h"
#include "commands/draw_stats.h"
#include "platform/gl.h"

namespace glsurface {

namespace {

// Two floats per vertex: 8 quads hold 64 floats, i.e. 32 vertices.
GLsizei vertexCount(const FloatArray& positions) { return static_cast<GLsizei>(positions.size() / 2); }

// Opaque solid quads from the QuadBatch, one draw call.
void flushSolidQuads(QuadBatch& batch) {
    const GLsizei n = vertexCount(batch.positions);
    // Solid fills are opaque, so blending is off for them and switched back on at the end.
    glDisable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batch.positions.data());
    glColorPointer(3, GL_FLOAT, 0, batch.colours.data());
    glDrawArrays(GL_QUADS, 0, n);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    batch.positions.clear();
    batch.colours.clear();

    DrawStats& stats = drawStats();
    stats.drawCalls += 1;
    // Four vertices per quad: 32 vertices count as 8 quads.
    stats.solidQuads += static_cast<std::uint32_t>(n / 4);
}

// Glyph quads in two passes: the first takes each channel's coverage out of
// the destination, the second adds the text colour in by the same coverage.
void flushGlyphQuads(Surface& surface, GlyphBatch& batch) {
    const GLsizei n = vertexCount(batch.positions);
    glEnable(GL_TEXTURE_2D);
    // Skips the bind when the atlas is already bound this frame; only real binds are counted.
    if (surface.boundTexture != surface.atlasTexture) {
        glBindTexture(GL_TEXTURE_2D, surface.atlasTexture);
        surface.boundTexture = surface.atlasTexture;
        ++drawStats().textureBinds;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, batch.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, batch.texcoords.data());
    glColorPointer(3, GL_FLOAT, 0, batch.colours.data());

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // GL_REPLACE makes the source colour the atlas coverage, and this blend multiplies each
    // destination channel by one minus that coverage.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDrawArrays(GL_QUADS, 0, n);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // GL_MODULATE gives vertex colour times coverage, added on top; e.g. a white channel under
    // coverage 0.5 with black text becomes 1.0 * 0.5 + 0 = 0.5.
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_QUADS, 0, n);

    // Puts back the standard alpha blend expected by later immediate draws.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    batch.positions.clear();
    batch.texcoords.clear();
    batch.colours.clear();

    DrawStats& stats = drawStats();
    // The same vertices are drawn twice, once per pass.
    stats.drawCalls += 2;
    stats.glyphQuads += static_cast<std::uint32_t>(n / 4);
}

}  // namespace

// Used at the start of a walk so nothing left from an earlier frame is drawn.
void clearBatches() {
    QuadBatch& quads = quadBatch();
    quads.positions.clear();
    quads.colours.clear();
    GlyphBatch& glyphs = glyphBatch();
    glyphs.positions.clear();
    glyphs.texcoords.clear();
    glyphs.colours.clear();
}

void flushBatches(Surface& surface) {
    QuadBatch& quads = quadBatch();
    GlyphBatch& glyphs = glyphBatch();
    const bool drawsQuads = !quads.positions.empty();
    const bool drawsGlyphs = !glyphs.positions.empty();
    // Solid quads go first, so glyphs drawn in the same flush lie on top of them.
    if (drawsQuads) flushSolidQuads(quads);
    if (drawsGlyphs) flushGlyphQuads(surface, glyphs);
    // A flush with nothing pending is not counted.
    if (drawsQuads || drawsGlyphs) ++drawStats().flushes;
}

}  // namespace glsurface
