// Drawing the batches: solid quads as filled spans, then the glyph quads in
// two passes over the whole batch (all of the first, then all of the second,
// as the GL path draws them: where glyph quads overlap the order matters).
#include <cmath>

#include "render/software/atlas_sampling.h"
#include "render/software/glyph_blend.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"

namespace glsurface {

namespace {

bool whole(float v) { return v == std::floor(v); }

// A glyph quad drawn at its raster size: pixel (left + i, top + j) takes
// texel (texX + i, texY + j). Whole-pixel corners, texel-sized, inside the atlas.
struct TexelQuad {
    std::int32_t left, top, right, bottom;  // covered pixels, clipped
    std::int32_t texX, texY;                // texel of the unclipped top-left pixel
    std::int32_t x0, y0;                    // unclipped top-left pixel
};

bool texelQuad(const float* p, const float* t, std::int32_t edge, const ClipBox& clip, TexelQuad& q) {
    const float x0 = p[0], y0 = p[1], x1 = p[4], y1 = p[5];
    constexpr float kLimit = 16777216.0f;  // 2^24: whole floats stay exact
    if (!(std::fabs(x0) < kLimit && std::fabs(y0) < kLimit && std::fabs(x1) < kLimit && std::fabs(y1) < kLimit))
        return false;
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x1 < x0 || y1 < y0) return false;
    const float e = static_cast<float>(edge);
    const float u0 = t[0] * e, v0 = t[1] * e, u1 = t[4] * e, v1 = t[5] * e;
    if (!whole(u0) || !whole(v0) || u1 - u0 != x1 - x0 || v1 - v0 != y1 - y0) return false;
    if (u0 < 0.0f || v0 < 0.0f || u1 > e || v1 > e) return false;
    q.x0 = static_cast<std::int32_t>(x0);
    q.y0 = static_cast<std::int32_t>(y0);
    q.texX = static_cast<std::int32_t>(u0);
    q.texY = static_cast<std::int32_t>(v0);
    q.left = clampTo(q.x0, clip.left, clip.right);
    q.right = clampTo(static_cast<std::int64_t>(x1), clip.left, clip.right);
    q.top = clampTo(q.y0, clip.top, clip.bottom);
    q.bottom = clampTo(static_cast<std::int64_t>(y1), clip.top, clip.bottom);
    return true;
}

}  // namespace

void SoftwareRenderer::drawBatches(QuadBatch& quads, GlyphBatch& glyphs) {
    if (!quads.empty()) drawSolidQuads(quads);
    if (!glyphs.empty()) drawGlyphQuads(glyphs);
    quads.clear();
    glyphs.clear();
}

// Every quad of the batch is a rectangle: corners top-left and bottom-right
// are vertices 0 and 2; all four vertices carry the same colour.
void SoftwareRenderer::drawSolidQuads(const QuadBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    const float* p = batch.positions.data();
    const float* k = batch.colours.data();
    const ClipBox clip = clipBox();
    for (std::size_t i = 0; i < n; ++i, p += 8, k += 12) fillRectangle(p[0], p[1], p[4], p[5], pixelFromChannels(k), clip);
    DrawStats& stats = drawStats();
    stats.drawCalls += 1;
    stats.solidQuads += static_cast<std::uint32_t>(n);
}

void SoftwareRenderer::drawGlyphQuads(const GlyphBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    DrawStats& stats = drawStats();
    stats.drawCalls += 2;
    stats.glyphQuads += static_cast<std::uint32_t>(n);
    if (!atlasBound_) {
        ++stats.textureBinds;
        atlasBound_ = true;
    }
    if (atlasEdge_ <= 0) return;  // no atlas yet: coverage 0 everywhere, nothing changes

    const ClipBox clip = clipBox();
    const AtlasView atlas{atlas_.data(), atlasEdge_};
    const std::size_t rowBytes = static_cast<std::size_t>(atlasEdge_) * 3u;
    CoverageTable tables[3];
    std::uint32_t tableColour = 0xFFFFFFFFu;  // none yet

    for (int pass = 0; pass < 2; ++pass) {
        const float* p = batch.positions.data();
        const float* t = batch.texcoords.data();
        const float* k = batch.colours.data();
        for (std::size_t i = 0; i < n; ++i, p += 8, t += 8, k += 12) {
            if (pass == 1) {
                const std::uint32_t colour = pixelFromChannels(k) & 0xFFFFFFu;
                if (colour != tableColour) {
                    tables[0].set(colour >> 16);
                    tables[1].set((colour >> 8) & 0xFFu);
                    tables[2].set(colour & 0xFFu);
                    tableColour = colour;
                }
            }
            TexelQuad q;
            if (texelQuad(p, t, atlasEdge_, clip, q)) {
                if (q.left >= q.right) continue;
                for (std::int32_t y = q.top; y < q.bottom; ++y) {
                    std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
                    const std::uint8_t* texel = atlas.texels + static_cast<std::size_t>(q.texY + (y - q.y0)) * rowBytes +
                                                static_cast<std::size_t>(q.texX + (q.left - q.x0)) * 3u;
                    if (pass == 0) {
                        for (std::int32_t x = q.left; x < q.right; ++x, texel += 3) {
                            const std::uint32_t r = texel[0], g = texel[1], b = texel[2];
                            if ((r | g | b) == 0) continue;
                            row[x] = firstPass(row[x], r, g, b);
                        }
                    } else {
                        for (std::int32_t x = q.left; x < q.right; ++x, texel += 3) {
                            const std::uint32_t r = texel[0], g = texel[1], b = texel[2];
                            if ((r | g | b) == 0) continue;
                            row[x] = secondPass(row[x], r, g, b, tables);
                        }
                    }
                }
                continue;
            }
            // Scaled (or otherwise not texel-aligned): the quad's pixels, each
            // filtered from the atlas at its centre.
            drawScaledGlyph(p, t, k, clip, pass);
        }
    }
}

// Texture coordinates vary linearly across the quad; each covered pixel is
// sampled at its centre, the coordinate stepped from pixel to pixel as the
// GL path's interpolation does (a fused multiply-add from the value at the
// frame's origin). The first pass takes the coverage out as bytes; the second
// adds coverage times colour, rounded once from floats, as the GL path's
// modulate does.
void SoftwareRenderer::drawScaledGlyph(const float* p, const float* t, const float* k, const ClipBox& clip,
                                       int pass) {
    const ClipBox r = rectanglePixels(p[0], p[1], p[4], p[5], clip);
    if (r.empty()) return;
    const AtlasView atlas{atlas_.data(), atlasEdge_};
    const float dudx = (t[4] - t[0]) / (p[4] - p[0]);
    const float dvdy = (t[5] - t[1]) / (p[5] - p[1]);
    const float u0 = t[0] - dudx * (p[0] - 0.5f);
    const float v0 = t[1] - dvdy * (p[1] - 0.5f);
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        const float v = std::fma(dvdy, static_cast<float>(y), v0);
        for (std::int32_t x = r.left; x < r.right; ++x) {
            const CoverageF c = sampleBilinear(atlas, std::fma(dudx, static_cast<float>(x), u0), v);
            if (c.r == 0.0f && c.g == 0.0f && c.b == 0.0f) continue;
            const std::uint32_t d = row[x];
            if (pass == 0) {
                row[x] = firstPass(d, unitToByte(c.r), unitToByte(c.g), unitToByte(c.b));
            } else {
                row[x] = 0xFF000000u | (addClamped((d >> 16) & 0xFFu, unitToByte(c.r * k[0])) << 16) |
                         (addClamped((d >> 8) & 0xFFu, unitToByte(c.g * k[1])) << 8) |
                         addClamped(d & 0xFFu, unitToByte(c.b * k[2]));
            }
        }
    }
}

}  // namespace glsurface
