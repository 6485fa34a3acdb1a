// A renderer that draws nothing and records every call of the render seam as
// data: the operation and its arguments (the quads and glyph quads of each
// drawBatches, lines, rectangles, polygons, scissor boxes, atlas uploads and
// wipes), so that tests of the frame walk and the text layer can state the
// exact sequence of seam calls. It keeps an atlas in memory (uploads, wipes,
// read-back) so the text layer's atlas checks still hold; readPixels leaves
// the buffer as it is. RecordingSurface puts one on a probe surface whose
// platform part (a Software one: no display, no GL context) gives the fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/surface.h"
#include "render/renderer.h"

namespace glsurface::test {

enum class SeamOp {
    BeginFrame,
    DrawBatches,
    DrawLine,
    DrawRectangle,
    FillPolygon,
    SetScissor,
    ClearScissor,
    CreateAtlas,
    UploadGlyph,
    WipeAtlas,
    ReadAtlas,
    ReadPixels,
};

// One quad of a batch: its top-left and bottom-right corners, its colour as
// 0xRRGGBB (each float channel times 255, rounded) and, for glyph quads, its
// atlas rectangle.
struct RecordedQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t colour = 0;
    float texLeft = 0, texTop = 0, texRight = 0, texBottom = 0;
};

struct SeamCall {
    SeamOp op = SeamOp::BeginFrame;
    std::vector<RecordedQuad> quads;   // DrawBatches: the solid quads, in batch order
    std::vector<RecordedQuad> glyphs;  // DrawBatches: the glyph quads, in batch order
    // DrawLine: x1, y1, x2, y2, width. DrawRectangle: x, y, width, height,
    // border width. FillPolygon: the points, x0, y0, x1, y1, ...
    std::vector<float> numbers;
    // DrawLine, FillPolygon: the colour. DrawRectangle: fill and border.
    // BeginFrame: the background.
    std::int32_t colour = 0;
    std::int32_t border = 0;
    // SetScissor: the box. UploadGlyph: x, y, width, height. BeginFrame:
    // 0, 0, width, height. CreateAtlas: 0, 0, edge, edge.
    PixelRect box;
};

// A call as one line, e.g. "rectangle 0,0 20x20 fill #00ff00 border #0000ff
// width 1" or "drawBatches quads [0,0 20,10 #ff0000] glyphs 7". Glyph quads
// are given by count: their positions come from the font.
std::string describe(const SeamCall& call);

class RecordingRenderer final : public Renderer {
public:
    void beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) override;
    void drawBatches(const QuadBatch& quads, const GlyphBatch& glyphs) override;
    void drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) override;
    void drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                       std::int32_t borderColour, float borderWidth) override;
    void fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) override;
    void setScissor(const PixelRect& box) override;
    void clearScissor() override;
    void createAtlas(std::int32_t edge) override;
    void uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const std::uint8_t* rgb) override;
    void wipeAtlas() override;
    void readAtlas(std::uint8_t* rgb) override;
    void readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height, std::uint8_t* out,
                    std::size_t rowBytes, PixelOrder order) override;

    std::vector<SeamCall> calls;

    // The calls of one operation, in order.
    std::vector<SeamCall> callsOf(SeamOp op) const;
    // Every call described (describe), in order; those of `skip` left out.
    std::vector<std::string> described(const std::vector<SeamOp>& skip = {}) const;

private:
    std::int32_t atlasEdge_ = 0;
    std::vector<std::uint8_t> atlas_;  // edge * edge RGB texels
};

// A probe surface drawing through a RecordingRenderer.
class RecordingSurface {
public:
    RecordingSurface(int width, int height);
    ~RecordingSurface();
    RecordingSurface(const RecordingSurface&) = delete;
    RecordingSurface& operator=(const RecordingSurface&) = delete;

    bool ok() const { return recorder_ != nullptr; }
    RecordingRenderer& recorder() { return *recorder_; }

    // One whole frame of `bytes` over a black background; returns the calls
    // it made (those of earlier frames are dropped first).
    const std::vector<SeamCall>& draw(const std::vector<std::uint8_t>& bytes);

    Surface surface;

private:
    RecordingRenderer* recorder_ = nullptr;  // owned by surface.renderer
};

}  // namespace glsurface::test
