/*
 * Records every render-seam call as a SeamCall appended to the public calls vector. Batch float
 * arrays are turned into RecordedQuad lists, and an in-memory RGB atlas is kept for uploads, wipes
 * and read-back to act on. describe turns one call into a line of text for tests to compare.
 * RecordingSurface makes a Software probe surface, swaps its renderer for a RecordingRenderer it
 * keeps a raw pointer to, and for each draw clears the log, walks one frame and returns the log.
 */
#include "support/recording_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frame/frame.h"

namespace glsurface::test {

namespace {

// Clamps to [0, 1] before scaling and rounds to nearest: 0.5 gives 127.5, which rounds to 128, and
// 1.2 gives 255.
std::uint32_t channel(float c) { return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Quads of a batch: corners 0 (top-left) and 2 (bottom-right), the first
// vertex's colour.
std::vector<RecordedQuad> quadsOf(const FloatArray& positions, const FloatArray& colours, const FloatArray* texcoords) {
    std::vector<RecordedQuad> quads;
    // Each quad takes 8 position floats, 4 vertices of x and y; corner 0 is p[0], p[1] and corner
    // 2 is p[4], p[5]. A trailing partial quad of fewer than 8 floats is dropped.
    for (std::size_t q = 0; q * 8 + 8 <= positions.size(); ++q) {
        const float* p = positions.data() + q * 8;
        RecordedQuad r;
        r.x0 = p[0], r.y0 = p[1], r.x1 = p[4], r.y1 = p[5];
        // Colours take 12 floats per quad, 3 per vertex, and only the first vertex's three are
        // read; a quad without them keeps colour 0.
        if (q * 12 + 3 <= colours.size()) {
            const float* c = colours.data() + q * 12;
            r.colour = (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
        }
        // Texture coordinates follow the position layout; solid quads pass null here and keep zero
        // atlas coordinates.
        if (texcoords && q * 8 + 8 <= texcoords->size()) {
            const float* t = texcoords->data() + q * 8;
            r.texLeft = t[0], r.texTop = t[1], r.texRight = t[4], r.texBottom = t[5];
        }
        quads.push_back(r);
    }
    return quads;
}

// %g keeps the text short: 20.0 prints as 20 and 0.5 as 0.5.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// A negative colour means no colour and prints as none; otherwise only the low 24 bits are shown,
// so 255 prints as #0000ff.
std::string colour(std::int32_t c) {
    if (c < 0) return "none";
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c) & 0xFFFFFFu);
    return text;
}

std::string box(const PixelRect& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
}

}  // namespace

std::string describe(const SeamCall& call) {
    const std::vector<float>& n = call.numbers;
    switch (call.op) {
        case SeamOp::BeginFrame:
            return "beginFrame " + std::to_string(call.box.width) + "x" + std::to_string(call.box.height) +
                   " background " + colour(call.colour);
        case SeamOp::DrawBatches: {
            std::string s = "drawBatches quads";
            for (const RecordedQuad& q : call.quads) {
                s += " [" + number(q.x0) + "," + number(q.y0) + " " + number(q.x1) + "," + number(q.y1) + " " +
                     colour(static_cast<std::int32_t>(q.colour)) + "]";
            }
            // An empty quad list prints as quads 0, so the line still carries a count.
            if (call.quads.empty()) s += " 0";
            // Glyph quads are reported by count alone.
            return s + " glyphs " + std::to_string(call.glyphs.size());
        }
        case SeamOp::DrawLine:
            return "line " + number(n[0]) + "," + number(n[1]) + " " + number(n[2]) + "," + number(n[3]) + " width " +
                   number(n[4]) + " " + colour(call.colour);
        case SeamOp::DrawRectangle:
            return "rectangle " + number(n[0]) + "," + number(n[1]) + " " + number(n[2]) + "x" + number(n[3]) +
                   " fill " + colour(call.colour) + " border " + colour(call.border) + " width " + number(n[4]);
        case SeamOp::FillPolygon: {
            std::string s = "polygon";
            for (std::size_t i = 0; i + 1 < n.size(); i += 2) s += " " + number(n[i]) + "," + number(n[i + 1]);
            return s + " " + colour(call.colour);
        }
        case SeamOp::SetScissor: return "scissor " + box(call.box);
        case SeamOp::ClearScissor: return "clearScissor";
        case SeamOp::CreateAtlas: return "createAtlas " + std::to_string(call.box.width);
        case SeamOp::UploadGlyph: return "upload " + box(call.box);
        case SeamOp::WipeAtlas: return "wipeAtlas";
        case SeamOp::ReadAtlas: return "readAtlas";
        case SeamOp::ReadPixels: return "readPixels " + box(call.box);
    }
    // Reached only for an op value outside the listed enumerators.
    return "?";
}

void RecordingRenderer::beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) {
    SeamCall call;
    call.op = SeamOp::BeginFrame;
    call.box = PixelRect{0, 0, width, height};
    call.colour = background;
    calls.push_back(call);
}

void RecordingRenderer::drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) {
    SeamCall call;
    call.op = SeamOp::DrawBatches;
    call.quads = quadsOf(quads.positions, quads.colours, nullptr);
    call.glyphs = quadsOf(glyphs.positions, glyphs.colours, &glyphs.texcoords);
    calls.push_back(call);
}

void RecordingRenderer::drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) {
    SeamCall call;
    call.op = SeamOp::DrawLine;
    call.numbers = {x1, y1, x2, y2, width};
    call.colour = colour;
    calls.push_back(call);
}

void RecordingRenderer::drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                                      std::int32_t borderColour, float borderWidth) {
    SeamCall call;
    call.op = SeamOp::DrawRectangle;
    call.numbers = {x, y, width, height, borderWidth};
    call.colour = fillColour;
    call.border = borderColour;
    calls.push_back(call);
}

void RecordingRenderer::fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) {
    SeamCall call;
    call.op = SeamOp::FillPolygon;
    // pointCount counts points, so 2 * pointCount floats are copied as x, y pairs.
    call.numbers.assign(points, points + 2 * pointCount);
    call.colour = colour;
    calls.push_back(call);
}

void RecordingRenderer::setScissor(const PixelRect& box) {
    SeamCall call;
    call.op = SeamOp::SetScissor;
    call.box = box;
    calls.push_back(call);
}

void RecordingRenderer::clearScissor() {
    SeamCall call;
    call.op = SeamOp::ClearScissor;
    calls.push_back(call);
}

void RecordingRenderer::createAtlas(std::int32_t edge) {
    atlasEdge_ = edge;
    // A new atlas starts all zero at 3 bytes per texel and replaces any earlier one: edge 256
    // gives 196608 bytes.
    atlas_.assign(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge) * 3, 0);
    SeamCall call;
    call.op = SeamOp::CreateAtlas;
    call.box = PixelRect{0, 0, edge, edge};
    calls.push_back(call);
}

void RecordingRenderer::uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    const std::uint8_t* rgb) {
    // Each texel is clipped on its own, so a glyph lying partly outside the atlas keeps its inside
    // part; source rows are tightly packed at width * 3 bytes.
    for (std::int32_t row = 0; row < height; ++row) {
        if (y + row < 0 || y + row >= atlasEdge_) continue;
        for (std::int32_t column = 0; column < width; ++column) {
            if (x + column < 0 || x + column >= atlasEdge_) continue;
            const std::size_t to = (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(atlasEdge_) +
                                    static_cast<std::size_t>(x + column)) * 3;
            const std::size_t from = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(column)) * 3;
            std::memcpy(&atlas_[to], rgb + from, 3);
        }
    }
    SeamCall call;
    call.op = SeamOp::UploadGlyph;
    call.box = PixelRect{x, y, width, height};
    calls.push_back(call);
}

void RecordingRenderer::wipeAtlas() {
    // Zeroes the texels but keeps the edge and the buffer size.
    std::fill(atlas_.begin(), atlas_.end(), std::uint8_t{0});
    SeamCall call;
    call.op = SeamOp::WipeAtlas;
    calls.push_back(call);
}

void RecordingRenderer::readAtlas(std::uint8_t* rgb) {
    // Copies edge * edge * 3 bytes, so the caller's buffer must hold that many.
    std::copy(atlas_.begin(), atlas_.end(), rgb);
    SeamCall call;
    call.op = SeamOp::ReadAtlas;
    calls.push_back(call);
}

void RecordingRenderer::readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                                   std::uint8_t*, std::size_t, PixelOrder) {
    // Only the box is logged; the output buffer, row size and order are ignored.
    SeamCall call;
    call.op = SeamOp::ReadPixels;
    call.box = PixelRect{x, top, width, height};
    calls.push_back(call);
}

// Returns copies, so later recording leaves the result unchanged.
std::vector<SeamCall> RecordingRenderer::callsOf(SeamOp op) const {
    std::vector<SeamCall> found;
    for (const SeamCall& call : calls) {
        if (call.op == op) found.push_back(call);
    }
    return found;
}

std::vector<std::string> RecordingRenderer::described(const std::vector<SeamOp>& skip) const {
    std::vector<std::string> lines;
    for (const SeamCall& call : calls) {
        if (std::find(skip.begin(), skip.end(), call.op) == skip.end()) lines.push_back(describe(call));
    }
    return lines;
}

RecordingSurface::RecordingSurface(int width, int height) {
    // If the Software window cannot be made, recorder_ stays null and ok() reports false.
    if (!createSurfaceWindow(surface, 0, width, height, false, SurfaceKind::Software)) return;
    auto recorder = std::make_unique<RecordingRenderer>();
    // The raw pointer is taken before the unique_ptr moves into surface.renderer, which owns the
    // recorder from then on.
    recorder_ = recorder.get();
    surface.renderer = std::move(recorder);
}

RecordingSurface::~RecordingSurface() {
    // Teardown runs only when construction succeeded, and batches are cleared before the surface
    // objects are released.
    if (recorder_) {
        clearBatches();
        releaseSurfaceObjects(surface);
    }
}

const std::vector<SeamCall>& RecordingSurface::draw(const std::vector<std::uint8_t>& bytes) {
    // Earlier frames' calls are dropped so the result holds only this frame; this needs ok(),
    // because recorder_ is dereferenced.
    recorder_->calls.clear();
    drawFrame(surface, bytes.data(), bytes.size(), 0);
    // The returned reference is to the recorder's own log, so it changes on the next draw.
    return recorder_->calls;
}

}  // namespace glsurface::test
