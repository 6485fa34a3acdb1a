// A headless surface whose frame has begun, for tests that call the text
// code directly and inspect the caches, the atlas and the GlyphBatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/surface.h"
#include "render/batches.h"
#include "stream/stream_reader.h"
#include "frame/frame.h"
#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/glyph_creation.h"
#include "text/glyph_cache.h"

namespace glsurface::test {

class TextSurface {
public:
    explicit TextSurface(int width = 256, int height = 128, bool powerOfTwoText = false)
        : TextSurface(SurfaceKind::OpenGl, width, height, powerOfTwoText) {}
    // A surface of the given kind, for tests that run on both renderers.
    explicit TextSurface(SurfaceKind kind, int width = 256, int height = 128, bool powerOfTwoText = false) {
        surface.powerOfTwoText = powerOfTwoText;
        ok_ = createSurfaceWindow(surface, 0, width, height, false, kind);
        if (ok_) {
            beginFrame(surface, 0xFFFFFF);
            clearBatches();
        }
    }
    ~TextSurface() {
        if (ok_) {
            clearBatches();
            releaseSurfaceObjects(surface);
        }
    }
    TextSurface(const TextSurface&) = delete;
    TextSurface& operator=(const TextSurface&) = delete;

    bool ok() const { return ok_; }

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

#define GLSURFACE_REQUIRE_SURFACE(s) ASSERT_TRUE((s).ok()) << "no headless surface could be made"

// UTF-16 code units laid out as they are in a stream, for building records.
struct StreamText {
    std::vector<std::uint8_t> bytes;
    explicit StreamText(std::u16string_view text) {
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    }
    TextRun run() const { return TextRun{bytes.data(), static_cast<std::uint16_t>(bytes.size() / 2)}; }
};

}  // namespace glsurface::test
