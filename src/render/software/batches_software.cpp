// Drawing the batches band of rows by band of rows, each band while its
// pixels are in cache: solid quads as filled spans, then the glyph quads in
// two passes (every pixel sees all first passes of the batch, then all second
// passes, as the GL path draws them: where glyph ink overlaps the order
// matters; elsewhere both passes of a quad run in one sweep). Bands of a
// large flush are shared by two threads (band_threads.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/software/band_threads.h"

#include "render/software/atlas_sampling.h"
#include "render/software/glyph_blend.h"
#include "render/software/glyph_blend_wide.h"
#include "render/software/pixel_format.h"
#include "render/software/software_renderer.h"

namespace glsurface {

namespace {

// Whether v, known to lie within +-2^62 (not NaN), is a whole number: a cast
// there and back, cheaper than a call to floor.
bool whole(float v) { return v == static_cast<float>(static_cast<std::int64_t>(v)); }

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
    // In the atlas first (which also turns NaN away): u1 and v1 lie past u0
    // and v0, so a start past the edge fails the size test below anyway.
    if (!(u0 >= 0.0f && v0 >= 0.0f && u0 <= e && v0 <= e)) return false;
    if (!whole(u0) || !whole(v0) || u1 - u0 != x1 - x0 || v1 - v0 != y1 - y0) return false;
    if (u1 > e || v1 > e) return false;
    q.atRasterSize = true;
    q.x0 = static_cast<std::int32_t>(x0);
    q.y0 = static_cast<std::int32_t>(y0);
    q.texX = static_cast<std::int32_t>(u0);
    q.texY = static_cast<std::int32_t>(v0);
    const std::int32_t right = clip.left + clip.width, bottom = clip.top + clip.height;
    const std::int32_t qx1 = static_cast<std::int32_t>(x1), qy1 = static_cast<std::int32_t>(y1);
    // Most quads lie wholly inside the clip.
    if (q.x0 >= clip.left && q.y0 >= clip.top && qx1 <= right && qy1 <= bottom) {
        q.box = PixelRect{q.x0, q.y0, qx1 - q.x0, qy1 - q.y0};
        return true;
    }
    // The clip lies inside the frame, and x0 <= x1, y0 <= y1: the clamped
    // edges stay in order.
    const std::int32_t left = clampTo(q.x0, clip.left, right), top = clampTo(q.y0, clip.top, bottom);
    q.box = PixelRect{left, top, clampTo(qx1, clip.left, right) - left, clampTo(qy1, clip.top, bottom) - top};
    return true;
}

// A channel of a pixel plus a byte, saturating.
inline std::uint32_t addChannel(std::uint32_t pixel, int shift, std::uint32_t add) {
    const std::uint32_t s = ((pixel >> shift) & 0xFFu) + add;
    return (s > 255u ? 255u : s) << shift;
}

}  // namespace

void SoftwareRenderer::drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) {
    // The first flush of a frame clears only what its solid quads leave.
    clearInFlush_ = clearPending_;
    clearPending_ = false;
    const std::size_t solids = quads.empty() ? 0 : decodeSolidQuads(quads);
    const std::size_t glyphCount = glyphs.empty() || atlasEdge_ <= 0 ? 0 : decodeGlyphQuads(glyphs);
    if (solids == 0 && glyphCount == 0 && !clearInFlush_) return;
    binQuads(solids, glyphCount);
    wideBlends_ = wideGlyphBlends();
    const std::size_t bands = bandStart_.size() - 1;
    std::int64_t work = clearInFlush_ ? std::int64_t{frame_.width} * frame_.height : 0;
    for (std::size_t i = 0; i < solids; ++i) work += std::int64_t{solidQuads_[i].box.width} * solidQuads_[i].box.height;
    for (std::size_t i = 0; i < glyphCount; ++i)
        work += 2 * std::int64_t{glyphQuads_[i].ink.width} * glyphQuads_[i].ink.height;
    const int threads = bandThreadCount(std::int64_t{frame_.width} * frame_.height, bands, work);
    runBands(bands, threads,
             [](void* self, std::size_t band, int worker) { static_cast<SoftwareRenderer*>(self)->drawBand(band, worker); },
             this);
    clearInFlush_ = false;
}

// One band: its solid quads (with the clear of the pixels they leave, in a
// first flush), then its glyph quads; only the rows this frame draws.
void SoftwareRenderer::drawBand(std::size_t band, int worker) {
    const std::int32_t top = static_cast<std::int32_t>(band) * kGlyphBandRows;
    const std::int32_t bottom = std::min(top + kGlyphBandRows, frame_.height);
    for (int i = 0; i < runs_.count; ++i) {
        const PixelRect& run = runs_.runs[i];
        const std::int32_t y0 = std::max(top, run.top);
        const std::int32_t y1 = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, run.bottom()));
        if (y0 >= y1) continue;
        fillSolidBand(band, worker, y0, y1);
        blendGlyphBand(band, worker, y0, y1);
    }
}

// Every quad of the batch is a rectangle: corners top-left and bottom-right
// are vertices 0 and 2; all four vertices carry the same colour. Keeps those
// that cover pixels; returns how many.
std::size_t SoftwareRenderer::decodeSolidQuads(const QuadBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    if (solidQuads_.size() < n) solidQuads_.resize(n);
    std::size_t kept = 0;
    const float* p = batch.positions.data();
    const float* k = batch.colours.data();
    for (std::size_t i = 0; i < n; ++i, p += 8, k += 12) {
        const PixelRect box = rectanglePixels(p[0], p[1], p[4], p[5], clip_);
        if (box.empty()) continue;
        solidQuads_[kept++] = SolidQuad{box, pixelFromChannels(k)};
    }
    return kept;
}

// Decodes every quad once into glyphQuads_ (quad i into entry i; a quad
// whose ink covers no pixel gets an empty ink box, which binning passes
// over). Large batches are decoded in chunks on the band threads: each quad
// is decoded alone, so the entries do not depend on the thread count.
// Returns the number of entries.
std::size_t SoftwareRenderer::decodeGlyphQuads(const GlyphBatch& batch) {
    const std::size_t n = batch.positions.size() / 8;
    if (glyphQuads_.size() < n) glyphQuads_.resize(n);
    decoding_ = &batch;
    const std::size_t chunks = (n + kDecodeChunk - 1) / kDecodeChunk;
    // A decoded quad costs about as many instructions (some 300) as blending
    // a hundred pixels: weighed as such against a second thread's wake.
    const int threads =
        bandThreadCount(std::int64_t{frame_.width} * frame_.height, chunks, static_cast<std::int64_t>(n) * 100);
    runBands(chunks, threads,
             [](void* self, std::size_t chunk, int) {
                 auto* r = static_cast<SoftwareRenderer*>(self);
                 const std::size_t first = chunk * kDecodeChunk;
                 const std::size_t count = r->decoding_->positions.size() / 8;
                 r->decodeGlyphChunk(first, std::min(count, first + kDecodeChunk));
             },
             this);
    decoding_ = nullptr;
    return n;
}

// Quads [first, last) of the batch being decoded.
void SoftwareRenderer::decodeGlyphChunk(std::size_t first, std::size_t last) {
    const float* p = decoding_->positions.data() + first * 8;
    const float* t = decoding_->texcoords.data() + first * 8;
    const float* k = decoding_->colours.data() + first * 12;
    SecondPassColour colour{GlyphColour{}};
    float lastColour[3] = {-1.0f, -1.0f, -1.0f};  // channels of -1 give the zero colour it starts with
    for (std::size_t i = first; i < last; ++i, p += 8, t += 8, k += 12) {
        GlyphQuad& q = glyphQuads_[i];
        if (atRasterSize(p, t, atlasEdge_, clip_, q)) {
            // Whole floats below 2^24 (atRasterSize): exact.
            const std::int32_t width = static_cast<std::int32_t>(p[4] - p[0]);
            const std::int32_t height = static_cast<std::int32_t>(p[5] - p[1]);
            InkBox ink;
            q.ink = q.box;
            if (atlasInk_.find(q.texX, q.texY, width, height, ink)) {
                if (q.box.width == width && q.box.height == height) {
                    // The whole quad is drawn: its ink box lies inside it
                    // (InkBox{} when blank, which has no width).
                    q.ink = PixelRect{q.x0 + ink.left, q.y0 + ink.top, ink.right - ink.left, ink.bottom - ink.top};
                } else {
                    q.ink = intersect(q.box, rectFromEdges(q.x0 + ink.left, q.y0 + ink.top,
                                                           std::int64_t{q.x0} + ink.right, std::int64_t{q.y0} + ink.bottom));
                }
            }
        } else {
            q.atRasterSize = false;
            q.box = rectanglePixels(p[0], p[1], p[4], p[5], clip_);
            q.ink = q.box;
            q.positions = p;
            q.texcoords = t;
            q.colours = k;
        }
        if (q.ink.empty()) {
            q.ink = PixelRect{};
            continue;
        }
        // A text's glyphs share their colour: converted once per change.
        if (std::memcmp(k, lastColour, sizeof lastColour) != 0) {
            std::memcpy(lastColour, k, sizeof lastColour);
            colour = SecondPassColour(GlyphColour{channelByte(k[0]), channelByte(k[1]), channelByte(k[2])});
        }
        q.colour = colour;
    }
}

namespace {

// Lists, for each band of rows, the quads reaching into it in batch order
// (none for an empty box):
// `start` (bands + 1 offsets) into `list`. Returns the most any band holds.
template <typename BoxOf>
std::size_t binBoxes(std::size_t bands, std::size_t count, BoxOf boxOf, std::vector<std::uint32_t>& start,
                     std::vector<std::uint32_t>& list, std::vector<std::uint32_t>& fill) {
    auto firstBand = [](const PixelRect& b) { return b.top / kGlyphBandRows; };
    auto lastBand = [](const PixelRect& b) { return (b.top + b.height - 1) / kGlyphBandRows; };
    start.assign(bands + 1, 0u);
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRect& b = boxOf(i);
        if (b.empty()) continue;
        for (std::int32_t band = firstBand(b); band <= lastBand(b); ++band) ++start[static_cast<std::size_t>(band) + 1];
    }
    std::size_t most = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        most = std::max<std::size_t>(most, start[b + 1]);
        start[b + 1] += start[b];
    }
    if (list.size() < start[bands]) list.resize(start[bands]);
    fill.assign(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRect& b = boxOf(i);
        if (b.empty()) continue;
        for (std::int32_t band = firstBand(b); band <= lastBand(b); ++band)
            list[fill[static_cast<std::size_t>(band)]++] = static_cast<std::uint32_t>(i);
    }
    return most;
}

}  // namespace

// Bins the decoded quads by band and makes each worker's scratch storage
// large enough for the fullest band (before any thread starts).
void SoftwareRenderer::binQuads(std::size_t solidCount, std::size_t glyphCount) {
    const std::size_t bands = static_cast<std::size_t>((frame_.height + kGlyphBandRows - 1) / kGlyphBandRows);
    const std::size_t mostSolids = binBoxes(
        bands, solidCount, [&](std::size_t i) -> const PixelRect& { return solidQuads_[i].box; }, bandSolidStart_,
        bandSolids_, bandFill_);
    const std::size_t mostGlyphs = binBoxes(
        bands, glyphCount, [&](std::size_t i) -> const PixelRect& { return glyphQuads_[i].ink; }, bandStart_,
        bandQuads_, bandFill_);
    if (bandInkOverlap_.size() < bandQuads_.size()) bandInkOverlap_.resize(bandQuads_.size());
    for (BandScratch& s : scratch_) {
        if (s.order.size() < mostGlyphs) s.order.resize(mostGlyphs);
        if (s.spare.size() < mostGlyphs) s.spare.resize(mostGlyphs);
        if (s.spans.size() < mostSolids) s.spans.resize(mostSolids);
        if (s.live.size() < mostSolids) s.live.resize(mostSolids);
    }
}

// The band's solid quads in batch order, rows [top, bottom) of it, row by
// row. In a frame's first flush the clear comes here too, for the pixels of
// the row no quad covers (what the quads cover they would overwrite anyway).
// Rows between two quad edges hold the same quads: their list (and in a
// first flush their spans in order of left edges) is made once for them.
void SoftwareRenderer::fillSolidBand(std::size_t band, int worker, std::int32_t top, std::int32_t bottom) {
    const std::uint32_t first = bandSolidStart_[band], last = bandSolidStart_[band + 1];
    if (first == last && !clearInFlush_) return;
    std::uint64_t* spans = scratch_[worker].spans.data();
    const SolidQuad** live = scratch_[worker].live.data();
    for (std::int32_t y = top; y < bottom;) {
        std::int32_t next = bottom;
        std::size_t n = 0, m = 0;
        for (std::uint32_t e = first; e < last; ++e) {
            const SolidQuad& q = solidQuads_[bandSolids_[e]];
            const std::int32_t qBottom = q.box.top + q.box.height;
            if (q.box.top > y) {
                next = std::min(next, q.box.top);
                continue;
            }
            if (qBottom <= y) continue;
            next = std::min(next, qBottom);
            live[m++] = &q;
            if (clearInFlush_) {
                // Sorted by left edge as they come (insertion: a row holds few).
                const std::uint64_t span = (std::uint64_t(std::uint32_t(q.box.left)) << 32) |
                                           std::uint32_t(q.box.left + q.box.width);
                std::size_t at = n++;
                for (; at > 0 && spans[at - 1] > span; --at) spans[at] = spans[at - 1];
                spans[at] = span;
            }
        }
        for (; y < next; ++y) {
            std::uint32_t* row =
                frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
            for (std::size_t i = 0; i < m; ++i)
                fill_(row + live[i]->box.left, static_cast<std::size_t>(live[i]->box.width), live[i]->pixel);
            if (!clearInFlush_) continue;
            std::int32_t covered = 0;  // pixels [0, covered) of the row lie under quads
            for (std::size_t i = 0; i < n; ++i) {
                const std::int32_t left = static_cast<std::int32_t>(spans[i] >> 32);
                const std::int32_t right = static_cast<std::int32_t>(spans[i] & 0xFFFFFFFFu);
                if (left > covered) fill_(row + covered, static_cast<std::size_t>(left - covered), clearPixel_);
                if (right > covered) covered = right;
            }
            if (covered < frame_.width)
                fill_(row + covered, static_cast<std::size_t>(frame_.width - covered), clearPixel_);
        }
    }
}

namespace {

// Sorts the distinct keys [0, n) of `keys`, with `spare` as room for as
// many; returns whichever of the two holds them sorted. Ascending runs are
// merged two by two, pass after pass: a band's entries come as one run per
// row of text reaching into it (left to right), so it takes a pass or two
// where a general sort would take log n.
std::uint64_t* sortRuns(std::uint64_t* keys, std::uint64_t* spare, std::size_t n) {
    auto runEnd = [&](std::size_t i) {
        for (++i; i < n && keys[i - 1] < keys[i]; ++i) {
        }
        return i;
    };
    for (;;) {
        if (n == 0 || runEnd(0) == n) return keys;
        for (std::size_t i = 0; i < n;) {
            const std::size_t middle = runEnd(i);
            const std::size_t end = middle < n ? runEnd(middle) : n;
            std::merge(keys + i, keys + middle, keys + middle, keys + end, spare + i);
            i = end;
        }
        std::swap(keys, spare);
    }
}

}  // namespace

// Marks the entries of the band whose ink shares a pixel with another
// entry's ink (bandInkOverlap_). Ink boxes are compared in order of their
// left edges; where two meet, their texels under the shared pixels are. A
// scaled quad's ink is not looked at: any quad whose box meets its box is
// marked.
void SoftwareRenderer::flagInkOverlaps(std::size_t band, int worker) {
    const std::int32_t top = static_cast<std::int32_t>(band) * kGlyphBandRows;
    const std::int32_t bottom = top + kGlyphBandRows;
    const std::uint32_t first = bandStart_[band], last = bandStart_[band + 1];
    const std::size_t n = last - first;
    // Sorted as plain integers: the left edge (inside the frame, so not
    // negative) above the entry, which breaks ties in batch order.
    std::uint64_t* order = scratch_[worker].order.data();
    std::uint8_t* flag = bandInkOverlap_.data();
    std::int32_t widest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PixelRect& ink = glyphQuads_[bandQuads_[first + i]].ink;
        order[i] = std::uint64_t(std::uint32_t(ink.left)) << 32 | (first + static_cast<std::uint32_t>(i));
        flag[first + i] = 0;
        widest = std::max(widest, ink.width);
    }
    auto quad = [&](std::uint64_t key) -> const GlyphQuad& { return glyphQuads_[bandQuads_[std::uint32_t(key)]]; };
    order = sortRuns(order, scratch_[worker].spare.data(), n);
    const std::size_t edge = static_cast<std::size_t>(atlasEdge_);
    auto texelAt = [&](const GlyphQuad& q, std::int32_t x, std::int32_t y) {
        return atlas_.data() + static_cast<std::size_t>(q.texY + (y - q.y0)) * edge +
               static_cast<std::size_t>(q.texX + (x - q.x0));
    };
    for (std::size_t i = 1; i < n; ++i) {
        const GlyphQuad& a = quad(order[i]);
        for (std::size_t j = i; j-- > 0;) {
            const GlyphQuad& b = quad(order[j]);
            if (b.ink.left + widest <= a.ink.left) break;  // no earlier box reaches a
            if (b.ink.left + b.ink.width <= a.ink.left) continue;
            const std::int32_t y0 = std::max({a.ink.top, b.ink.top, top});
            const std::int32_t y1 = std::min({a.ink.top + a.ink.height, b.ink.top + b.ink.height, bottom});
            if (y0 >= y1) continue;
            const std::uint32_t ea = std::uint32_t(order[i]), eb = std::uint32_t(order[j]);
            if (flag[ea] != 0 && flag[eb] != 0) continue;
            bool meet = !a.atRasterSize || !b.atRasterSize;
            const std::int32_t x0 = a.ink.left, x1 = std::min(a.ink.left + a.ink.width, b.ink.left + b.ink.width);
            for (std::int32_t y = y0; y < y1 && !meet; ++y) {
                const std::uint32_t* ta = texelAt(a, x0, y);
                const std::uint32_t* tb = texelAt(b, x0, y);
                for (std::int32_t x = 0; x < x1 - x0; ++x) {
                    if (ta[x] != 0 && tb[x] != 0) {
                        meet = true;
                        break;
                    }
                }
            }
            if (meet) flag[ea] = flag[eb] = 1;
        }
    }
}

// The band's glyph quads, rows [top, bottom) of it. Each pixel must see the first passes of the quads
// inked there before their second passes, in batch order. Where only one
// quad's ink lies (the others' texels there are zero, which leaves a pixel
// as it is in both passes) its two passes run together in one sweep; the
// quads whose ink meets another's keep the two passes, one after the other.
void SoftwareRenderer::blendGlyphBand(std::size_t band, int worker, std::int32_t top, std::int32_t bottom) {
    const std::uint32_t first = bandStart_[band], last = bandStart_[band + 1];
    if (first == last) return;
    flagInkOverlaps(band, worker);
    auto blend = [&](std::uint32_t e, int pass) {
        const GlyphQuad& q = glyphQuads_[bandQuads_[e]];
        const std::int32_t y0 = q.ink.top > top ? q.ink.top : top;
        const std::int32_t boxBottom = q.ink.top + q.ink.height;
        const std::int32_t y1 = boxBottom < bottom ? boxBottom : bottom;
        if (q.atRasterSize) {
            blendGlyphRows(q, y0, y1, pass);
        } else {
            blendScaledGlyphRows(q, y0, y1, pass);
        }
    };
    bool anyFlagged = false;
    for (std::uint32_t e = first; e < last; ++e) {
        if (bandInkOverlap_[e] != 0) {
            anyFlagged = true;
        } else {
            blend(e, kBothPasses);
        }
    }
    if (!anyFlagged) return;
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint32_t e = first; e < last; ++e)
            if (bandInkOverlap_[e] != 0) blend(e, pass);
}

// Rows [top, bottom) of a quad at its raster size, the columns of its ink.
void SoftwareRenderer::blendGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass) {
    if (top >= bottom) return;
    const std::size_t rowTexels = static_cast<std::size_t>(atlasEdge_);
    const GlyphRows rows{frame_.pixels + static_cast<std::size_t>(top) * static_cast<std::size_t>(frame_.stride) +
                             static_cast<std::size_t>(q.ink.left),
                         static_cast<std::size_t>(frame_.stride),
                         atlas_.data() + static_cast<std::size_t>(q.texY + (top - q.y0)) * rowTexels +
                             static_cast<std::size_t>(q.texX + (q.ink.left - q.x0)),
                         rowTexels, q.ink.width, bottom - top};
    if (wideBlends_) {
        blendGlyphRowsWide(rows, pass, q.colour);
    } else {
        blendGlyphRowsPortable(rows, pass, q.colour);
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
            std::uint32_t d = row[x];
            if (pass != 1) d = firstPassPixel(d, (unitToByte(c.r) << 16) | (unitToByte(c.g) << 8) | unitToByte(c.b));
            if (pass != 0)
                d = 0xFF000000u | addChannel(d, 16, unitToByte(c.r * k[0])) | addChannel(d, 8, unitToByte(c.g * k[1])) |
                    addChannel(d, 0, unitToByte(c.b * k[2]));
            row[x] = d;
        }
    }
}

}  // namespace glsurface
