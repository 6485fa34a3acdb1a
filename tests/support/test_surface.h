// One offscreen surface of either kind that lives as long as a test needs
// it, for tests that call the frame and text code directly: frames drawn one
// after another as an attached surface draws them and read back, or the
// caches, the atlas and the batches inspected between calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/offscreen.h"
#include "frame/frame.h"
#include "frame/surface.h"
#include "glsurface/stream_writer.hpp"
#include "render/batches.h"
#include "text/font_table.h"
#include "text/glyph_cache.h"
#include "text/glyph_creation.h"

namespace glsurface::test {

class TestSurface {
public:
    explicit TestSurface(int width = 256, int height = 128, SurfaceKind kind = SurfaceKind::OpenGl,
                         bool powerOfTwoText = false) {
        surface.powerOfTwoText = powerOfTwoText;
        ok_ = createSurfaceWindow(surface, 0, width, height, false, kind);
    }
    ~TestSurface() {
        if (ok_) releaseSurfaceObjects(surface);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    bool ok() const { return ok_; }

    // Draws the stream as the surface's next frame and reads it back, with
    // the frame's draw statistics.
    FrameImage draw(const StreamWriter& w, std::int32_t background = 0) { return draw(w.bytes(), background); }
    FrameImage draw(const std::vector<std::uint8_t>& bytes, std::int32_t background = 0) {
        drawFrame(surface, bytes.data(), bytes.size(), background);
        FrameImage image;
        image.width = surface.width;
        image.height = surface.height;
        image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
        surface.renderer->readPixels(0, 0, image.width, image.height, image.rgba.data(),
                                     static_cast<std::size_t>(image.width) * 4, PixelOrder::Rgba);
        image.stats = surface.stats;
        return image;
    }

    // The entry for a requested font size, as the text records resolve it.
    FontEntry& font(float fontSize, bool bold = false) {
        return findOrCreateFont(surface, fontRasterSize(surface, fontSize), bold);
    }
    const Glyph& glyph(FontEntry& font, char16_t unit) { return lookupGlyph(surface, font, unit); }

    // The whole atlas texture read back, RGB rows top (texel row 0) first.
    std::vector<std::uint8_t> atlasTexels() {
        const std::size_t edge = static_cast<std::size_t>(surface.atlas.edge);
        std::vector<std::uint8_t> texels(edge * edge * 3);
        surface.renderer->readAtlas(texels.data());
        return texels;
    }

    Surface surface;

private:
    bool ok_ = false;
};

}  // namespace glsurface::test
