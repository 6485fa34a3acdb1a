// The software renderer: the render seam drawn into a 32-bit pixel buffer in
// memory (0xAARRGGBB, alpha 255), with its own copy of the glyph atlas. It
// picks the same pixels and blends to the same bytes as the OpenGL renderer
// does on Mesa's llvmpipe (see the files beside this one for each rule). It
// needs no GL, starts no thread, and allocates nothing in a steady frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_target.h"
#include "render/renderer.h"
#include "render/software/clip_box.h"
#include "render/software/glyph_quad.h"
#include "render/software/window_transform.h"

namespace glsurface {

class SoftwareRenderer final : public Renderer {
public:
    SoftwareRenderer() = default;

    // Draws the following frames into `target` when its size is the frame's;
    // otherwise into a buffer of the renderer's own. Called before beginFrame.
    void setTarget(const PixelTarget& target) { external_ = target; }
    // The buffer the current (or last) frame is drawn into.
    PixelTarget target() const { return frame_; }

    void beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) override;
    void drawBatches(QuadBatch& quads, GlyphBatch& glyphs) override;
    void drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) override;
    void drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                       std::int32_t borderColour, float borderWidth) override;
    void fillPolygon(const float* points, std::size_t pointCount, std::int32_t colour) override;
    void setScissor(const ScissorRect& box) override;
    void clearScissor() override;
    void createAtlas(std::int32_t edge) override;
    void uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const std::uint8_t* rgb) override;
    void wipeAtlas() override;
    void readAtlas(std::uint8_t* rgb) override;
    void readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                    std::uint8_t* rgba) override;

private:
    // A scissor box as the GL path keeps it: rows counted from the bottom.
    struct BottomUpBox {
        std::int64_t x = 0, y = 0, width = 0, height = 0;
    };

    ClipBox frameBox() const { return ClipBox{0, 0, frame_.width, frame_.height}; }
    ClipBox clipBox() const;  // the frame, cut by the scissor box when one is on
    ClipBox boxFromBottomUp(const BottomUpBox& box) const;
    void setLineWidth(float width);
    ClipBox rectanglePixels(float x0, float y0, float x1, float y1, const ClipBox& clip) const;
    void fillRectangle(float x0, float y0, float x1, float y1, std::uint32_t pixel, const ClipBox& clip);
    void fillOutline(const struct ConvexOutline& outline, std::uint32_t pixel, const ClipBox& clip);
    void strokeLine(float x1, float y1, float x2, float y2, std::uint32_t pixel);
    void drawSolidQuads(const QuadBatch& batch);
    void drawGlyphQuads(const GlyphBatch& batch);
    void blendGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass);
    void blendScaledGlyphRows(const GlyphQuad& q, std::int32_t top, std::int32_t bottom, int pass);

    PixelTarget external_;            // from setTarget; used when its size fits
    PixelTarget frame_;               // what this frame draws into
    std::vector<std::uint32_t> own_;  // the renderer's own buffer, resized only with the frame size
    std::int32_t ownWidth_ = 0, ownHeight_ = 0;
    WindowTransform transform_;

    bool scissorOn_ = false;
    BottomUpBox scissor_;             // kept across frames, as the GL path keeps its box
    bool scissorSet_ = false;         // false until the first frame gives the initial box
    float lineWidth_ = 1.0f;          // the width in force, as glLineWidth leaves it

    std::vector<std::uint32_t> atlas_;  // edge * edge coverage words laid out like pixels (0x00RRGGBB)
    std::int32_t atlasEdge_ = 0;
    bool atlasBound_ = false;          // for DrawStats::textureBinds, counted as the GL path counts them

    std::vector<std::uint8_t> stencil_;  // polygon marks, one byte per frame pixel
    // Working storage of a glyph flush, kept from flush to flush.
    std::vector<GlyphQuad> glyphQuads_;
    std::vector<std::uint32_t> bandStart_;    // per band of rows: first entry in bandQuads_
    std::vector<std::uint32_t> bandQuads_;    // glyphQuads_ indices, band by band, batch order within
    std::vector<std::uint32_t> bandFill_;
};

}  // namespace glsurface
