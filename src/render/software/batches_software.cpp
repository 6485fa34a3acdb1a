// Drawing the batches: solid quads as filled spans, then the glyph quads in
// two passes (every pixel sees all first passes of the batch, then all second
// passes, as the GL path draws them: where glyph quads overlap the order
// matters), band of rows by band of rows.
#include <cmath>
#include <cstring>

#include "render/software/atlas_sampling.h"
#include "render/software/glyph_blend.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"

namespace glsurface {

namespace {

bool whole(float v) { return v == std::floor(v); }

// A glyph quad drawn at its raster size: pixel (x0 + i, y0 + j) takes texel
// (texX + i, texY + j). Whole-pixel corners, texel-sized, inside the atlas.
bool atRasterSize(const float* p, const float* t, std::int32_t edge, const PixelRect& clip, GlyphQuad& q) {
    const float x0 = p[0], y0 = p[1], x1 = p[4], y1 = p[5];
    constexpr float kLimit = 16777216.0f;  // 2^24: whole floats stay exact
    if (!(std::fabs(x0) < kLimit && std::fabs(y0) < kLimit && std::fabs(x1) < kLimit && std::fabs(y1) < kLimit))
        return false;
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x1 < x0 || y1 < y0) return false;
    const float e = static_cast<float>(edge);
    const float u0 = t[0] * e, v0 = t[1] * e, u1 = t[4] * e, v1 = t[5] * e;
    if (!whole(u0) || !whole(v0) || u1 - u0 != x1 - x0 || v1 - v0 != y1 - y0) return false;
    if (u0 < 0.0f || v0 < 0.0f || u1 > e || v1 > e) return false;
    q.atRasterSize = true;
    q.x0 = static_cast<std::int32_t>(x0);
    q.y0 = static_cast<std::int32_t>(y0);
    q.texX = static_cast<std::int32_t>(u0);
    q.texY = static_cast<std::int32_t>(v0);
    // The clip lies inside the frame, and x0 <= x1, y0 <= y1: the clamped
    // edges stay in order.
    const std::int32_t right = clip.left + clip.width, bottom = clip.top + clip.height;
    const std::int32_t left = clampTo(q.x0, clip.left, right), top = clampTo(q.y0, clip.top, bottom);
    q.box = PixelRect{left, top, clampTo(static_cast<std::int64_t>(x1), clip.left, right) - left,
                      clampTo(static_cast<std::int64_t>(y1), clip.top, bottom) - top};
    return true;
}

// A channel of a pixel plus a byte, saturating.
inline std::uint32_t addChannel(std::uint32_t pixel, int shift, std::uint32_t add) {
    const std::uint32_t s = ((pixel >> shift) & 0xFFu) + add;
    return (s > 255u ? 255u : s) << shift;
}

}  // namespace

void SoftwareRenderer::drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) {
    if (!quads.empty()) drawSolidQuads(quads);
    if (!glyphs.empty()) drawGlyphQuads(glyphs);
}

// Every quad of the batch is a rectangle: corners top-left and bottom-right
// are vertices 0 and 2; all four vertices carry the same colour.
void SoftwareRenderer::drawSolidQuads(const QuadBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    const float* p = batch.positions.data();
    const float* k = batch.colours.data();
    for (std::size_t i = 0; i < n; ++i, p += 8, k += 12) fillRectangle(p[0], p[1], p[4], p[5], pixelFromChannels(k), clip_);
}

void SoftwareRenderer::drawGlyphQuads(const GlyphBatch& batch) {
    if (atlasEdge_ <= 0) return;  // no atlas yet: coverage 0 everywhere, nothing changes
    const std::size_t kept = decodeGlyphQuads(batch);
    if (kept == 0) return;
    blendGlyphBands(binGlyphQuads(kept));
}

// Decodes every quad once into glyphQuads_, keeping those that cover pixels;
// returns how many it kept.
std::size_t SoftwareRenderer::decodeGlyphQuads(const GlyphBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    if (glyphQuads_.size() < n) glyphQuads_.resize(n);
    std::size_t kept = 0;
    const float* p = batch.positions.data();
    const float* t = batch.texcoords.data();
    const float* k = batch.colours.data();
    for (std::size_t i = 0; i < n; ++i, p += 8, t += 8, k += 12) {
        GlyphQuad& q = glyphQuads_[kept];
        if (!atRasterSize(p, t, atlasEdge_, clip_, q)) {
            q.atRasterSize = false;
            q.box = rectanglePixels(p[0], p[1], p[4], p[5], clip_);
            q.positions = p;
            q.texcoords = t;
            q.colours = k;
        }
        if (q.box.empty()) continue;
        q.colour = SecondPassColour(GlyphColour{channelByte(k[0]), channelByte(k[1]), channelByte(k[2])});
        ++kept;
    }
    return kept;
}

// Lists, for each band of rows, the first `count` decoded quads reaching
// into it, in batch order (bandStart_ and bandQuads_); returns the number of
// bands of the frame.
std::size_t SoftwareRenderer::binGlyphQuads(std::size_t count) {
    const std::size_t bands = static_cast<std::size_t>((frame_.height + kGlyphBandRows - 1) / kGlyphBandRows);
    auto firstBand = [](const PixelRect& b) { return b.top / kGlyphBandRows; };
    auto lastBand = [](const PixelRect& b) { return (b.top + b.height - 1) / kGlyphBandRows; };
    bandStart_.assign(bands + 1, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRect& b = glyphQuads_[i].box;
        for (std::int32_t band = firstBand(b); band <= lastBand(b); ++band) ++bandStart_[static_cast<std::size_t>(band) + 1];
    }
    for (std::size_t b = 0; b < bands; ++b) bandStart_[b + 1] += bandStart_[b];
    if (bandQuads_.size() < bandStart_[bands]) bandQuads_.resize(bandStart_[bands]);
    bandFill_.assign(bandStart_.begin(), bandStart_.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRect& b = glyphQuads_[i].box;
        for (std::int32_t band = firstBand(b); band <= lastBand(b); ++band)
            bandQuads_[bandFill_[static_cast<std::size_t>(band)]++] = static_cast<std::uint32_t>(i);
    }
    return bands;
}

// Both passes over one band of rows, then the next band.
void SoftwareRenderer::blendGlyphBands(std::size_t bands) {
    for (std::size_t band = 0; band < bands; ++band) {
        const std::int32_t top = static_cast<std::int32_t>(band) * kGlyphBandRows;
        const std::int32_t bottom = top + kGlyphBandRows;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::uint32_t e = bandStart_[band]; e < bandStart_[band + 1]; ++e) {
                const GlyphQuad& q = glyphQuads_[bandQuads_[e]];
                const std::int32_t y0 = q.box.top > top ? q.box.top : top;
                const std::int32_t boxBottom = q.box.top + q.box.height;
                const std::int32_t y1 = boxBottom < bottom ? boxBottom : bottom;
                if (q.atRasterSize) {
                    blendGlyphRows(q, y0, y1, pass);
                } else {
                    blendScaledGlyphRows(q, y0, y1, pass);
                }
            }
        }
    }
}

// Rows [top, bottom) of a quad at its raster size.
void SoftwareRenderer::blendGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass) {
    const std::size_t rowTexels = static_cast<std::size_t>(atlasEdge_);
    const std::int32_t width = q.box.width;
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride) +
                             static_cast<std::size_t>(q.box.left);
        const std::uint32_t* texel = atlas_.data() + static_cast<std::size_t>(q.texY + (y - q.y0)) * rowTexels +
                                     static_cast<std::size_t>(q.texX + (q.box.left - q.x0));
        if (pass == 0) {
            firstPassRow(row, texel, width);
        } else {
            secondPassRow(row, texel, width, q.colour);
        }
    }
}

// Texture coordinates vary linearly across the quad; each covered pixel is
// sampled at its centre, the coordinate stepped from pixel to pixel as the
// GL path's interpolation does (a fused multiply-add from the value at the
// frame's origin). The first pass takes the coverage out as bytes; the second
// adds coverage times colour, rounded once from floats, as the GL path's
// modulate does.
void SoftwareRenderer::blendScaledGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass) {
    const float* p = q.positions;
    const float* t = q.texcoords;
    const float* k = q.colours;
    const std::int32_t left = q.box.left, right = q.box.left + q.box.width;
    const AtlasView atlas{atlas_.data(), atlasEdge_};
    const float dudx = (t[4] - t[0]) / (p[4] - p[0]);
    const float dvdy = (t[5] - t[1]) / (p[5] - p[1]);
    const float u0 = t[0] - dudx * (p[0] - 0.5f);
    const float v0 = t[1] - dvdy * (p[1] - 0.5f);
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        const float v = std::fma(dvdy, static_cast<float>(y), v0);
        for (std::int32_t x = left; x < right; ++x) {
            const CoverageF c = sampleBilinear(atlas, std::fma(dudx, static_cast<float>(x), u0), v);
            if (c.r == 0.0f && c.g == 0.0f && c.b == 0.0f) continue;
            const std::uint32_t d = row[x];
            if (pass == 0) {
                row[x] = firstPassPixel(d, (unitToByte(c.r) << 16) | (unitToByte(c.g) << 8) | unitToByte(c.b));
            } else {
                row[x] = 0xFF000000u | addChannel(d, 16, unitToByte(c.r * k[0])) | addChannel(d, 8, unitToByte(c.g * k[1])) |
                         addChannel(d, 0, unitToByte(c.b * k[2]));
            }
        }
    }
}

}  // namespace glsurface
