// The OpenGL 1.1 renderer: fixed-function drawing from client-side arrays
// into the current context of a platform surface. Its own state is the GL
// texture name of the atlas and the texture it last bound this frame.
#pragma once

#include <memory>

#include "platform/gl.h"
#include "render/renderer.h"

namespace glsurface {

struct PlatformSurface;

class OpenGlRenderer final : public Renderer {
public:
    // Draws with the GL context of `platform`, which outlives the renderer;
    // the atlas texture goes with that context.
    explicit OpenGlRenderer(PlatformSurface& platform) : platform_(platform) {}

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
    void largestFrame(std::int32_t& width, std::int32_t& height) override;

    // For tests of this renderer: the atlas texture name (0 before
    // createAtlas) and the texture last bound this frame.
    GLuint atlasTexture() const { return atlasTexture_; }
    GLuint boundTexture() const { return boundTexture_; }

private:
    void bindAtlas();
    void drawSolidQuads(const QuadBatch& batch);
    void drawGlyphQuads(const GlyphBatch& batch);
    void scissorRows(const PixelRect& box);

    PlatformSurface& platform_;
    std::int32_t height_ = 0;      // of the current frame, for bottom-up GL rows
    GLuint atlasTexture_ = 0;      // 0 until createAtlas
    std::int32_t atlasEdge_ = 0;
    GLuint boundTexture_ = 0;      // last texture bound in the current frame; 0: unknown
};

}  // namespace glsurface
