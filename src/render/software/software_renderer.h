// The software renderer: the render seam drawn into a 32-bit pixel buffer in
// memory (0xAARRGGBB, alpha 255), with its own copy of the glyph atlas. It
// picks the same pixels and blends to the same bytes as the OpenGL renderer
// does on Mesa's llvmpipe (see the files beside this one for each rule). It
// needs no GL and allocates nothing in a steady frame; the bands of a large
// flush are drawn by two threads (band_threads.h).
//
// Where the rules live: software_renderer.cpp (frame, scissor, rectangles,
// lines, read-back), line_setup.cpp (a line's outline and end pixels),
// edge_planes.cpp (which pixels an outline covers), viewport_clip.cpp (the
// cut of lines and triangles to the frame), polygon_software.cpp (even-odd
// fill), batches_software.cpp (the batches: decode, bin by band, blend),
// glyph_blend.h and atlas_sampling.h (the blend arithmetic and filtering),
// glyph_blend_wide.h (the same blends on wider vectors, where the processor
// has them), band_threads.h (two threads over the bands of a flush),
// software_atlas.cpp (the atlas copy).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_target.h"
#include "render/renderer.h"
#include "render/software/atlas_ink.h"
#include "render/software/glyph_quad.h"
#include "render/software/pixel_fill_wide.h"
#include "render/software/window_transform.h"

namespace glsurface {

struct PlatformSurface;

class SoftwareRenderer final : public Renderer {
public:
    // Draws each frame into the memory the platform surface (which outlives
    // the renderer) hands out for it.
    explicit SoftwareRenderer(PlatformSurface& platform) : platform_(&platform) {}
    // Without a platform surface (tests and tools): into the target given
    // with setTarget, else into a buffer of the renderer's own.
    SoftwareRenderer() = default;

    // Draws the following frames into `target` when its size is the frame's;
    // otherwise into a buffer of the renderer's own. Only for a renderer made
    // without a platform surface; called before beginFrame.
    void setTarget(const PixelTarget& target) { external_ = target; }
    // The buffer the current (or last) frame is drawn into, cleared.
    PixelTarget target() {
        resolveClear();
        return frame_;
    }

    void beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) override;
    void endFrame() override { resolveClear(); }
    bool keepsFrames() const override { return true; }
    void limitNextFrame(const RowRuns& rows) override {
        limit_ = rows;
        limited_ = true;
    }
    RowRuns drawnRows() const override { return runs_; }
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

private:
    // One band of rows of a flush (batches_software.cpp); `worker` picks its
    // scratch storage (0 or 1).
    void drawBand(std::size_t band, int worker);
    // The clear of beginFrame is put off until something draws: the first
    // flush clears only the pixels its solid quads leave uncovered.
    void resolveClear() {
        if (clearPending_) clearFrame();
    }
    void clearFrame();
    // Whatever may be drawn this frame: the whole frame, or the span of the
    // rows a kept frame redraws (limitNextFrame); only rows of runs_ are
    // written.
    PixelRect frameRect() const { return span_; }
    PixelRect rectanglePixels(float x0, float y0, float x1, float y1, const PixelRect& clip) const;
    void fillRectangle(float x0, float y0, float x1, float y1, std::uint32_t pixel, const PixelRect& clip);
    void fillOutline(const struct ConvexOutline& outline, std::uint32_t pixel, const PixelRect& clip);
    void strokeLine(float x1, float y1, float x2, float y2, float width, std::uint32_t pixel);
    std::size_t decodeSolidQuads(const QuadBatch& batch);
    std::size_t decodeGlyphQuads(const GlyphBatch& batch);
    void decodeGlyphChunk(std::size_t first, std::size_t last);
    void binQuads(std::size_t solidCount, std::size_t glyphCount);
    void fillSolidBand(std::size_t band, int worker, std::int32_t top, std::int32_t bottom);
    void blendGlyphBand(std::size_t band, int worker, std::int32_t top, std::int32_t bottom);
    void flagInkOverlaps(std::size_t band, int worker);
    void blendGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass);
    void blendScaledGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass);

    PlatformSurface* platform_ = nullptr;  // hands out each frame's memory; null: none
    PixelTarget external_;            // the platform's frame, or from setTarget; used when its size fits
    PixelTarget frame_;               // what this frame draws into
    std::vector<std::uint32_t> own_;  // the renderer's own buffer, resized only with the frame size
    std::int32_t ownWidth_ = 0, ownHeight_ = 0;
    WindowTransform transform_;

    bool clearPending_ = false;       // beginFrame's clear not done yet
    std::uint32_t clearPixel_ = 0;    // what it clears to
    PixelRect clip_;                  // what may be drawn: frameRect(), cut by the scissor box when one is on
    RowRuns runs_;                    // the rows this frame draws, full width
    PixelRect span_;                  // from the first of them to the last
    RowRuns limit_;                   // limitNextFrame's rows, when limited_
    bool limited_ = false;
    PixelTarget last_;                // the memory the last frame was drawn into

    std::vector<std::uint32_t> atlas_;  // edge * edge coverage words laid out like pixels (0x00RRGGBB)
    std::int32_t atlasEdge_ = 0;
    AtlasInk atlasInk_;  // where each bitmap of the atlas has ink

    std::vector<std::uint8_t> stencil_;  // polygon marks, one byte per frame pixel
    // Working storage of a flush, kept from flush to flush.
    struct SolidQuad {
        PixelRect box;
        std::uint32_t pixel;
    };
    std::vector<SolidQuad> solidQuads_;
    std::vector<GlyphQuad> glyphQuads_;
    const GlyphBatch* decoding_ = nullptr;  // the batch decodeGlyphQuads is decoding
    static constexpr std::size_t kDecodeChunk = 512;  // quads decoded per turn of a thread
    std::vector<std::uint32_t> bandStart_;    // per band of rows: first entry in bandQuads_
    std::vector<std::uint32_t> bandQuads_;    // glyphQuads_ indices, band by band, batch order within
    std::vector<std::uint8_t> bandInkOverlap_;  // per bandQuads_ entry: its ink meets another quad's in the band
    std::vector<std::uint32_t> bandSolidStart_;  // the same for solidQuads_
    std::vector<std::uint32_t> bandSolids_;
    std::vector<std::uint32_t> bandFill_;
    bool clearInFlush_ = false;       // this flush clears what its solid quads leave
    bool wideBlends_ = false;         // this flush blends with glyph_blend_wide.h
    // Fills of the clear, solid quads and rectangles (outlines, mostly short
    // spans, keep the inline fillPixels).
    PixelFill fill_ = pixelFill();
    // Per worker: a band's entries in order of their left edges, and the
    // solid quads of a run of rows and their spans.
    struct BandScratch {
        std::vector<std::uint64_t> order, spare;  // spare: room for sorting order
        std::vector<std::uint64_t> spans;
        std::vector<const SolidQuad*> live;
    };
    BandScratch scratch_[2];
};

}  // namespace glsurface
